#include "app/TextTable.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include "platform/Exception.h"

// The resource lives in this static library; its registration must be
// called from here or the linker drops it. The macro declares a global
// function, so this stays outside any namespace.
static void RegisterResources() { Q_INIT_RESOURCE(quelvarin); }

namespace {

// Each line is "number<TAB>text"; "\r" within a text stands for the line
// break between two of its lines; lines starting with '#' are comments.
QHash<int, QString> ReadTable() {
    RegisterResources();
    QFile file(":/texts.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) throw Exception("The table of texts cannot be read");
    QHash<int, QString> table;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype tab = line.indexOf('\t');
        if (line.startsWith('#') || tab < 0) continue;
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        if (ok) table.insert(id, line.mid(tab + 1).replace("\\r", "\r"));
    }
    return table;
}

}  // namespace

QString LoadText(int id) {
    static const QHash<int, QString> table = ReadTable();
    const auto it = table.constFind(id);
    if (it == table.constEnd()) throw Exception("The table of texts has no text " + std::to_string(id));
    return *it;
}

QString LoadLabelText(int id) { return LoadText(id).replace('\r', '\n'); }
