#pragma once
// The table of the windows' user-visible texts (captions, labels, messages),
// kept in one resource file and looked up by number when a window needs them.
#include <QString>

enum TextId : int {
    txtTangentProjectiveSpace = 65104,
    txtPurpose = 65120,
    txtManualColon = 65121,
    txtCredit = 65122,  // three lines
    txtConfirmYes = 65123,
    txtConfirmCancel = 65124,
    txtConfirmCaption = 65125,
    txtConfirmQuestion = 65126,
    txtPixelsPerLine = 65127,
    txtPutTitle = 65128,
    txtTextUnderDrawing = 65129,
    txtEquationsOrText = 65130,  // two lines
    txtVeroneseTitle = 65131,
    txtFocalSetTitle = 65132,
    txtTangentSpaceWindow = 65133,
    txtTangentViewMenu = 65134,
    txtUnitTangentSphere = 65135,
    txtFocalLocus = 65136,
    txtResetCameras = 65137,
    txtNormOfH = 65138,
    txtMeanCurvatureEnergy = 65139,
    txtColumnFunction = 65140,
    txtColumnValue = 65141,
    txtRowRankII = 65142,
    txtRowVeroneseRank = 65143,
    txtRowNormOfH = 65144,
    txtRowMeanCurvatureEnergy = 65145,
    txtPaletteCaption = 65146,
    txtObverse = 65147,
    txtReverse = 65148,
    txtManualCaption = 65149,
    txtProgramName = 65150,
    txtVersion = 65151,
    txtManualItem = 65152,
    txtOpen = 65153,
    txtSave = 65154,
    txtSaveAs = 65155,
    txtPrint = 65156,
    txtExit = 65157,
    txtEditMenu = 65158,
    txtCut = 65159,
    txtCopy = 65160,
    txtPaste = 65161,
    txtViewMenu = 65162,
    txtShowPalette = 65163,
    txtShowTangentSpace = 65164,
    txtMonocolor = 65165,
    txtBicolor = 65166,
    txtVeroneseOfCurvature = 65167,
    txtErrorReadingField = 65173,
    txtFieldBlank = 65174,
    txtMinimumOfU = 65175,  // 65176 for v and 65177 for w follow in order
    txtPrintingCancelled = 65178,
    txtPrintingError = 65179,
    txtWrongFileType = 65180,
    txtFileCorrupted = 65181,
    txtSingularPoint = 65182,
    txtFileMenu = 65183,
};

// The text with this number; a carriage return separates its lines.
// Throws Exception when the table has no such text.
QString LoadText(int id);
// The same text for a label, whose line break is a line feed: a label shows
// a carriage return as nothing at all.
QString LoadLabelText(int id);
