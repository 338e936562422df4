#pragma once
// Settings of the process that every window relies on; run once, right after
// the application object exists.
class QApplication;

void InitializeApplication(QApplication& app);
