/*
 * Edits two sets of matching rules, one for the black and one for the white list, held as two
 * halves of one record. Both lists use the same code: their buttons sit in equal arrays, and one
 * signal mapper numbers all clicks, black first and white after. Clicks pass through a handler
 * that keeps the check boxes consistent, while values from a record are set directly and bypass
 * it. The base class is given the record and its size, and the two overrides at the end move
 * values between record and form.
 */
#include "CLprBlackWhiteListConfigWidget.h"

#include "ui_CLprBlackWhiteListConfigWidget.h"

#include <QButtonGroup>
#include <QSignalMapper>

namespace {

// Splits a mapper id into list and slot: id 17 is slot 7 of the white list.
constexpr int PerList = 10;
// Indexes into a group's buttons. Slots 4 and 5 are the other two lengths, 7 and 8 the check boxes
// between Exact and Plain.
enum Slot
{
    Offline = 0,
    Always = 1,
    Close = 2,
    Length1 = 3,
    Exact = 6,
    Plain = 9
};

} // namespace

// The cast holds only for slots Exact to Plain; the slots before them are radio buttons.
QCheckBox *CLprBlackWhiteListConfigWidget::Group::check(int k) const
{
    return static_cast<QCheckBox *>(buttons[k]);
}

// The base class is constructed before m_record, so at that point it can take only the address and
// must not touch the contents.
CLprBlackWhiteListConfigWidget::CLprBlackWhiteListConfigWidget(QWidget *parent)
    : CLprFunctionPage(LPRBlackWhiteListMode, &m_record, int(sizeof m_record),
                       {QT_TRANSLATE_NOOP("CLprBlackWhiteListConfigWidget", "Get Black White List Mode Config Success"),
                        QT_TRANSLATE_NOOP("CLprBlackWhiteListConfigWidget", "Get Black White List Mode Config Failed"),
                        QT_TRANSLATE_NOOP("CLprBlackWhiteListConfigWidget", "Set Black White List Mode Config Success"),
                        nullptr},
                       parent),
      m_ui(new Ui::CLprBlackWhiteListConfigWidget), m_mapper(new QSignalMapper(this))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CLprBlackWhiteListConfigWidget"));
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CLprBlackWhiteListConfigWidget::onBtnApply);
    Ui::CLprBlackWhiteListConfigWidget *f = m_ui;
    m_black = {{f->radioButtonOfflineWorkBlack, f->radioButtonAlwaysWorkBlack, f->radioButtonCloseBlack,
                f->radioButtonMisunderstandingLength1Black, f->radioButtonMisunderstandingLength2Black,
                f->radioButtonMisunderstandingLength3Black, f->checkBoxExactBlack, f->checkBoxIgnoreChineseBlack,
                f->checkBoxSimilarCharBlack, f->checkBoxPlainCharBlack},
               new QButtonGroup(this),
               new QButtonGroup(this)};
    m_white = {{f->radioButtonOfflineWorkWhite, f->radioButtonAlwaysWorkWhite, f->radioButtonCloseWhite,
                f->radioButtonMisunderstandingLength1White, f->radioButtonMisunderstandingLength2White,
                f->radioButtonMisunderstandingLength3White, f->checkBoxExactWhite, f->checkBoxIgnoreChineseWhite,
                f->checkBoxSimilarCharWhite, f->checkBoxPlainCharWhite},
               new QButtonGroup(this),
               new QButtonGroup(this)};
    // Ids run on from the black buttons, 0 to 9, to the white ones, 10 to 19; the id arithmetic in
    // the other methods relies on this order.
    int id = 0;
    for (Group *g : {&m_black, &m_white}) {
        for (int k = 0; k < 3; ++k) {
            // Separate groups for modes and lengths let one button of each row be checked at the
            // same time.
            g->modes->addButton(g->buttons[Offline + k], k);
            g->lengths->addButton(g->buttons[Length1 + k], k);
        }
        for (QAbstractButton *b : g->buttons) {
            // clicked is sent for the user's clicks but not for setChecked, so filling the form
            // from a record does not start the click rules.
            connect(b, &QAbstractButton::clicked, m_mapper, qOverload<>(&QSignalMapper::map));
            m_mapper->setMapping(b, id++);
        }
    }
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CLprBlackWhiteListConfigWidget::onRadioBtnWorkMode);
    connect(f->checkBoxPlainCharBlack, &QCheckBox::stateChanged, this,
            &CLprBlackWhiteListConfigWidget::onStateChangedPlainCharBlack);
    connect(f->checkBoxPlainCharWhite, &QCheckBox::stateChanged, this,
            &CLprBlackWhiteListConfigWidget::onStateChangedPlainCharWhite);
    f->checkBoxPlainCharBlack->setChecked(false);
    f->checkBoxPlainCharWhite->setChecked(false);
    // Unchecking a box that is already unchecked sends no signal, so the length buttons are
    // brought into their first state by direct calls.
    onStateChangedPlainCharBlack(0);
    onStateChangedPlainCharWhite(0);
}

CLprBlackWhiteListConfigWidget::~CLprBlackWhiteListConfigWidget()
{
    delete m_ui;
}

QAbstractButton *CLprBlackWhiteListConfigWidget::buttonOf(int id) const
{
    if (id < 0 || id >= 2 * PerList)
        return nullptr;
    return (id < PerList ? m_black : m_white).buttons[id % PerList];
}

// Runs after the click has already toggled the button. Exact excludes the other three check boxes,
// and those may be combined freely.
void CLprBlackWhiteListConfigWidget::onRadioBtnWorkMode(int id)
{
    if (id < 0 || id >= 2 * PerList)
        return;
    const Group &g = id < PerList ? m_black : m_white;
    const int k = id % PerList;
    if (k < Exact) {
        g.buttons[k]->setChecked(true); // the button group unchecks the others of its row
        return;
    }
    if (k == Exact) {
        // Checked again in case the click has just cleared it.
        g.check(Exact)->setChecked(true);
        for (int o = Exact + 1; o <= Plain; ++o)
            g.check(o)->setChecked(false);
        return;
    }
    g.check(Exact)->setChecked(false);
    bool any = false;
    for (int o = Exact + 1; o <= Plain; ++o)
        any |= g.check(o)->isChecked();
    // The last remaining rule cannot be switched off: if only slot 8 was checked and is clicked,
    // it is checked again.
    if (!any)
        g.check(k)->setChecked(true);
}

// The misread length can be chosen only while the plain character rule is checked.
void CLprBlackWhiteListConfigWidget::onStateChangedPlainCharBlack(int state)
{
    for (int k = 0; k < 3; ++k)
        m_black.buttons[Length1 + k]->setEnabled(state != 0);
}

void CLprBlackWhiteListConfigWidget::onStateChangedPlainCharWhite(int state)
{
    for (int k = 0; k < 3; ++k)
        m_white.buttons[Length1 + k]->setEnabled(state != 0);
}

// Work mode 0 checks Close, 1 Offline and 2 Always; a higher value leaves the selection alone.
// Flag bits 0 to 3 stand for slots 6 to 9, so 10 (binary 1010) checks slots 7 and 9. A length
// other than 2 or 3 is shown as 1.
void CLprBlackWhiteListConfigWidget::showHalf(Group &g, const LprBlackWhiteListModeRecord::Half &h)
{
    // Record order close, offline, always; form order offline, always, close.
    static const int modeSlot[3] = {Close, Offline, Always};
    if (h.workMode < 3)
        g.buttons[modeSlot[h.workMode]]->setChecked(true);
    for (int b = 0; b < 4; ++b)
        g.check(Exact + b)->setChecked((h.matchFlags >> b) & 1);
    const int length = h.misreadLength == 2 || h.misreadLength == 3 ? h.misreadLength : 1;
    g.buttons[Length1 + length - 1]->setChecked(true);
}

// The inverse of showHalf. With no button of a row checked, the record keeps its earlier value for
// that row; the flags are rebuilt completely.
void CLprBlackWhiteListConfigWidget::collectHalf(const Group &g, LprBlackWhiteListModeRecord::Half &h) const
{
    if (g.buttons[Close]->isChecked())
        h.workMode = 0;
    if (g.buttons[Offline]->isChecked())
        h.workMode = 1;
    if (g.buttons[Always]->isChecked())
        h.workMode = 2;
    uint8_t flags = 0;
    for (int b = 0; b < 4; ++b)
        flags |= uint8_t(g.check(Exact + b)->isChecked() ? 1 << b : 0);
    h.matchFlags = flags;
    for (int k = 0; k < 3; ++k)
        if (g.buttons[Length1 + k]->isChecked()) {
            h.misreadLength = uint8_t(k + 1);
            break;
        }
}

// A half is shown only if its kind fits its list, zero for black and above zero for white;
// otherwise the form keeps what it shows.
void CLprBlackWhiteListConfigWidget::showRecord()
{
    if (m_record.black.kind == 0)
        showHalf(m_black, m_record.black);
    if (m_record.white.kind > 0)
        showHalf(m_white, m_record.white);
}

void CLprBlackWhiteListConfigWidget::collectRecord()
{
    // The kinds are written each time, so the halves pass the test in showRecord when they are
    // shown again.
    m_record.black.kind = 0;
    collectHalf(m_black, m_record.black);
    m_record.white.kind = 1;
    collectHalf(m_white, m_record.white);
}
