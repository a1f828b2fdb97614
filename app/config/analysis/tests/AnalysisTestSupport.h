#pragma once

// Small pieces the analysis tests share: a snapshot file of a given size and
// the last record of a type the fake host was sent.
#include "FakeConfigHost.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

namespace analysistest {

// A plain picture of that size saved in dir; empty when it cannot be saved.
inline QString writeSnapshot(const QTemporaryDir &dir, QSize size, const char *name = "snapshot.jpg")
{
    const QString path = dir.filePath(QLatin1String(name));
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(70, 100, 120));
    return image.save(path) ? path : QString();
}

inline QByteArray lastWriteOf(confharness::FakeConfigHost &host, int type)
{
    QByteArray out;
    for (const confharness::FakeConfigHost::Write &w : host.writes())
        if (w.type == type)
            out = w.record;
    return out;
}

} // namespace analysistest
