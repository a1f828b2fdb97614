#pragma once

#include "CBoxDialog.h"

#include <memory>
#include <vector>

class QPushButton;

// Base of the device-user dialogs (add, modify and delete of users and
// groups, password change): a frameless box that stays centred on the
// desktop, an OK and a Cancel button, and two working buffers, a copy of
// the device's user and group record and the request the dialog sends.
// Cancel only closes: a request already handed over for writing stays valid
// until its answer, also across the next load. GUI thread.
class CDeviceUserDialog : public CBoxDialog
{
    Q_OBJECT
public:
    explicit CDeviceUserDialog(QWidget *parent = nullptr);

    char *infoBuffer() const { return m_info.get(); }
    char *requestBuffer() const { return m_request.get(); }
    int infoLength() const { return m_infoLength; }
    int requestLength() const { return m_requestLength; }
    // Buffers from earlier loads still waiting for their write's answer.
    int retiredRequests() const { return int(m_retired.size()); }

    // Fresh zeroed buffers for a new load; the earlier request is kept while
    // its write is unanswered.
    void loadBuffers(int infoLength, int requestLength);
    // The request went out for writing; it is kept until requestAnswered().
    void requestSent();
    void requestAnswered();
    // Zeroes the request (passwords are not kept past their answer), when
    // there is one.
    void clearRequest();
    // x and y centre the dialog on the desktop (after the form is built,
    // and after a change of size).
    void centreOnDesktop();

public slots:
    virtual void onbtnOK();
    virtual void onbtnCancel();

protected:
    // After the form is built: the buttons get their style name and slots.
    void setUpButtons(QPushButton *ok, QPushButton *cancel);

private:
    std::unique_ptr<char[]> m_info;
    std::unique_ptr<char[]> m_request;
    int m_infoLength = 0;
    int m_requestLength = 0;
    bool m_requestPending = false;
    std::vector<std::unique_ptr<char[]>> m_retired;
};
