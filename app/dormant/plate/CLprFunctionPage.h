#pragma once

#include <QWidget>

class CLprFunctionExchange;

// A page of the licence-plate camera that reads its one record when shown
// and writes it on Apply, reporting every answer as a toast. The record is
// the page's own and stays alive for the page's life, since the library
// fills it after the request returned.
class CLprFunctionPage : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        const char *readOk, *readFailed, *writeOk, *writeFailed; // null: no toast
    };

    void setDeviceChannel(long device, int channel);
    CLprFunctionExchange *exchange() const { return m_exchange; }

public slots:
    void onBtnApply();

protected:
    CLprFunctionPage(int code, void *record, int size, const Texts &texts, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    // Record to form after a good read; form to record before a write.
    virtual void showRecord() = 0;
    virtual void collectRecord() = 0;
    // After the toast of a write answer.
    virtual void written(bool) {}

private:
    void onRead(int result);
    void onWrite(int result);
    void toast(const char *text) const;

    CLprFunctionExchange *m_exchange;
    void *m_record;
    int m_size;
    Texts m_texts;
};
