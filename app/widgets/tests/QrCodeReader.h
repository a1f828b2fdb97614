#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

// Reads a QR code picture with the zbar command-line reader, as a phone
// would: the picture is saved as PNG and zbarimg answers the decoded text.
// With binary set the decoded bytes come back unconverted: zbar guesses the
// character set of byte-mode text and reads some UTF-8 Latin text as
// Shift JIS. Empty when nothing was decoded.
inline QByteArray readQrCode(const QImage &picture, bool binary = false)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!picture.save(path, "PNG"))
        return {};
    QStringList args{QStringLiteral("--raw"), QStringLiteral("-q")};
    if (binary)
        args << QStringLiteral("-Sbinary");
    args << path;
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), args);
    if (!zbar.waitForFinished(15000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return {};
    QByteArray out = zbar.readAllStandardOutput();
    // zbarimg ends the text with a line feed (the binary form does not).
    if (!binary && out.endsWith('\n'))
        out.chop(1);
    return out;
}
