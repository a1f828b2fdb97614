#pragma once

#include "CConfigPageBase.h"

// An event page whose own checks may refuse a save. A refused save keeps the
// page (and a container around it) open with the user's edits: OK returns
// to the panel only when the form passed its checks.
class CAlarmEventPage : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CAlarmEventPage(QWidget *parent = nullptr) : CConfigPageBase(parent) {}

    // Saves the page; false when its checks refused the form (their message
    // is shown and nothing is sent).
    bool trySave();

public slots:
    // Apply, then back to the panel unless the form was refused.
    void onOkUnlessRefused();

protected:
    // The form into the record; false refuses the save.
    virtual bool collect() = 0;

private:
    bool writeRecord() final;

    bool m_refused = false;
};
