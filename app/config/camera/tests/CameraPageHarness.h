#pragma once

// What the tests of this family's pages share: a page shown anew with a
// record, Apply and the record it sent, the texts of a list.
#include "ConfigPageHarness.h"

#include <QComboBox>
#include <QToolButton>

class CameraPageHarness : public confharness::ConfigPageHarness
{
protected:
    // The function's page on device 1, channel ch, read again with record.
    QWidget *showPage(int function, int type, const QByteArray &record, int ch)
    {
        host().setRecord(1, ch, type, record);
        if (QWidget *shown = window().page(function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, ch);
        return open(function);
    }
    // The last record of the type written (empty: none).
    QByteArray lastWrite(int type)
    {
        QByteArray last;
        for (const auto &w : host().writes())
            if (w.type == type)
                last = w.record;
        return last;
    }
    // Apply on the page, and what it sent.
    QByteArray applyPage(int function, int type)
    {
        host().forget();
        buttonByText(window().page(function), "Apply")->click();
        settle();
        return lastWrite(type);
    }
    static QStringList items(const QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};
