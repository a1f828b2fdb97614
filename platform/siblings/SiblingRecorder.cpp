#include "AppPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// Appends one line per start to <data root>/<name>.args.json: the arguments
// as a JSON array (they may hold line breaks, as the crash report does).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJsonArray args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QFile file(AppPaths::inDataRoot(QStringLiteral(SIBLING_NAME ".args.json")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    file.write(QJsonDocument(args).toJson(QJsonDocument::Compact) + '\n');
    return 0;
}
