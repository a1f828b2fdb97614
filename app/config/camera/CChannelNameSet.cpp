/*
 * Builds a form with one line edit per channel from a table of fixed-width names and returns the
 * edited texts as a list. initChannelInfo has to run first, and once per dialog, since it installs
 * the layout and fills m_edits, which names() reads. Each edit reports its changes to a length
 * check that shows a message.
 */
#include "CChannelNameSet.h"

#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int Channels = 64;

QWidget *spacer(QWidget *parent, QSizePolicy::Policy horizontal)
{
    auto *w = new QWidget(parent);
    w->setSizePolicy(horizontal, QSizePolicy::Fixed);
    w->setFixedHeight(30);
    return w;
}

} // namespace

CChannelNameSet::CChannelNameSet(QWidget *parent) : CBoxDialog(parent, TitleLook::FixedColours)
{
    setKeepsPlaceOnShow(true);
    setObjectName(QStringLiteral("BoxDialog_CChannelNameSet"));
    setWindowTitle(tr("ChannelName Setting"));
}

int CChannelNameSet::initChannelInfo(const QByteArray &names, const QByteArray &block, const QByteArray &extra,
                                     int total, int analog, int digital)
{
    // Padding or cutting to 64 * 64 = 4096 bytes keeps the read at i * NameWidth inside the buffer
    // even when a shorter table comes in; the last channel starts at byte 4032.
    m_names = names.leftJustified(NameWidth * Channels, '\0', true);
    m_block = block;
    m_extra = extra;
    m_total = std::clamp(total, 0, Channels);
    m_analog = analog;
    m_digital = digital;

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(40, 60, 40, 20);
    grid->setSpacing(10);
    for (int i = 0; i < m_total; ++i) {
        auto *label = new QLabel(tr("ChannelName") + QString::number(i + 1), this);
        label->setFixedSize(120, 25);
        auto *edit = new QLineEdit(FixedText::read(m_names.constData() + i * NameWidth, NameWidth), this);
        edit->setFixedSize(120, 25);
        // Connected after the edit has its initial text, so filling the form raises no length
        // message.
        connect(edit, &QLineEdit::textChanged, this, &CChannelNameSet::onChannelNameChanged);
        m_edits << edit;
        // Two channels share a row, with the gap in column 2: i = 5 goes to row 2, columns 3 and
        // 4.
        const int column = i % 2 ? 3 : 0;
        grid->addWidget(label, i / 2, column);
        grid->addWidget(edit, i / 2, column + 1);
        if (i % 2 == 0) {
            auto *gap = new QWidget(this);
            gap->setFixedSize(30, 25);
            grid->addWidget(gap, i / 2, 2);
        }
    }
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    auto *ok = new QToolButton(this);
    ok->setText(tr("OK"));
    auto *cancel = new QToolButton(this);
    cancel->setText(tr("Cancel"));
    for (QToolButton *b : {ok, cancel})
        b->setFixedSize(75, 30);
    buttons->addWidget(spacer(this, QSizePolicy::Expanding));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(spacer(this, QSizePolicy::Expanding));
    // Rounding up puts the buttons below the last row: 5 channels fill rows 0 to 2, the buttons
    // take row 3.
    grid->addLayout(buttons, (m_total + 1) / 2, 0, 1, 5);
    connect(ok, &QToolButton::clicked, this, &CChannelNameSet::onBtnOk);
    connect(cancel, &QToolButton::clicked, this, &CChannelNameSet::onBtnCancel);
    return 1;
}

QStringList CChannelNameSet::names() const
{
    QStringList out;
    for (const QLineEdit *e : m_edits)
        out << e->text();
    return out;
}

void CChannelNameSet::onChannelNameChanged(QString text)
{
    // The limit counts bytes in the local 8-bit encoding, not characters: 63 bytes pass, 64 bring
    // the message.
    if (text.toLocal8Bit().size() >= NameWidth)
        FancyMessageBox::showMessage(tr("The channel name is too long!"));
}

void CChannelNameSet::onBtnOk()
{
    accept();
}

void CChannelNameSet::onBtnCancel()
{
    close();
}
