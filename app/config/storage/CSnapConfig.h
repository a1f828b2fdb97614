#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CSnapConfig;
}

// When one channel of the current device takes snapshots: the number of
// pictures taken before an event (1 to 3), the snapshot mode and the weekly
// schedule. The record (1356 bytes) keeps the count at 0, the mode at 8 and
// the week at 12 (sections) and 1188 (kind masks).
class CSnapConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 38;
    static constexpr int Length = 1356;

    explicit CSnapConfig(QWidget *parent = nullptr);
    ~CSnapConfig() override;

public slots:
    // The schedule's time check, then the save (and for OK the way back).
    void onOK();
    void onApply();
    // Keeps the pre-snap count within 1 to 3 on every change.
    void onPrePictureChanged(const QString &text);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    bool formAccepted();

    std::unique_ptr<Ui::CSnapConfig> ui;
    char *m_pConfig = nullptr;
};
