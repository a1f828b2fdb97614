#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CEncodeSnapShotConfig;
}

// The snapshot stream of a channel inside the encode record: picture size
// (no larger than the main stream's nor than 1080P, among the sizes the
// device allows the channel), picture quality and the interval between
// snapshots, whose choices depend on the kind of device.
class CEncodeSnapShotConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 43;

    explicit CEncodeSnapShotConfig(QWidget *parent = nullptr);
    ~CEncodeSnapShotConfig() override;

    // The own-table entry the page shows and saves into (channel 0's when
    // the channel has no snapshot block of its own).
    int shownEntry() const { return m_entry; }

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void fillIntervals(bool networkCamera);

    std::unique_ptr<Ui::CEncodeSnapShotConfig> ui;
    char *m_pConfig = nullptr;
    int m_entry = 0;
};
