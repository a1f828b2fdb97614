#pragma once

// Small pieces the analysis tests share: a snapshot file of a given size and
// the last record of a type the fake host was sent.
#include "FakeConfigHost.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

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

// The first offset where two records differ, -1 when they are equal.
inline int firstDifference(const QByteArray &a, const QByteArray &b)
{
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
}

} // namespace analysistest
