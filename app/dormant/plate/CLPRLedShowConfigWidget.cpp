/*
 * Edits which items an LED screen shows on its two lines, idle and busy, for each of two
 * directions. The record is a flat byte buffer: an audio flag at byte 0, then four plans of
 * fixed-size entries. Rows 0 and 1 of the form are the idle plan and rows 2 and 3 the busy plan of
 * the chosen direction. showPlans decodes entries into check boxes and preview texts,
 * collectRecord encodes them again, and refreshPreviews hands the texts to the two preview
 * screens.
 */
#include "CLPRLedShowConfigWidget.h"

#include "CLprLedScreenLabel.h"
#include "ConfigRecord.h"
#include "DeviceText.h"
#include "LprRecords.h"
#include "ui_CLPRLedShowConfigWidget.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalMapper>

#include <algorithm>

namespace {

constexpr int PlansStart = 4;
// The size of one plan in bytes, which planOffset uses as its stride.
constexpr int PlanSize = CLPRLedShowConfigWidget::EntriesPerPlan * CLPRLedShowConfigWidget::EntrySize;

// The index is the item number stored in the record, so the order must agree with the item
// constants used in Offered and previewText.
const char *const BoxTexts[CLPRLedShowConfigWidget::ItemCount] = {
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Time"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Veh Left"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Plate Code"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Welcome"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Veh Pay"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Veh Time"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Veh Period"),
    QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Custom")};

// Items each plan may hold, as bits: entry idle, entry busy, exit idle, exit busy.
constexpr unsigned Offered[2][2] = {{1u << CLPRLedShowConfigWidget::Time | 1u << CLPRLedShowConfigWidget::VehLeft |
                                         1u << CLPRLedShowConfigWidget::Custom,
                                     1u << CLPRLedShowConfigWidget::PlateCode | 1u << CLPRLedShowConfigWidget::Welcome},
                                    {1u << CLPRLedShowConfigWidget::Time | 1u << CLPRLedShowConfigWidget::Custom,
                                     1u << CLPRLedShowConfigWidget::PlateCode | 1u << CLPRLedShowConfigWidget::VehPay |
                                         1u << CLPRLedShowConfigWidget::VehTime |
                                         1u << CLPRLedShowConfigWidget::VehPeriod}};

} // namespace

CLPRLedShowConfigWidget::CLPRLedShowConfigWidget(QWidget *parent)
    : CLprFunctionPage(LPRLedSetConfig, m_record.data(), RecordSize,
                       {QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Get Led Set Config Success"),
                        QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Get Led Set Config Failed"),
                        QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Set Led Set Config Success"),
                        QT_TRANSLATE_NOOP("CLPRLedShowConfigWidget", "Set Led Set Config Failed")},
                       parent),
      m_ui(new Ui::CLPRLedShowConfigWidget), m_mapper(new QSignalMapper(this))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CLPRLedShowConfigWidget"));
    // The second argument is the first row of the group, so row / 2 tells idle from busy and row %
    // 2 tells the line.
    buildGroup(m_ui->groupBoxIdle, 0, &m_idleScreen);
    buildGroup(m_ui->groupBoxBusy, 2, &m_busyScreen);
    m_ui->toolButtonCancel->hide();
    // Setting the button from code emits no clicked signal and onBtnRadioIn does not run, so
    // applyOffered is called directly at the end.
    m_ui->radioButtonIn->setChecked(true);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CLPRLedShowConfigWidget::onBtnApply);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &CLPRLedShowConfigWidget::onBtnCancel);
    connect(m_ui->radioButtonIn, &QRadioButton::clicked, this, &CLPRLedShowConfigWidget::onBtnRadioIn);
    connect(m_ui->radioButtonOut, &QRadioButton::clicked, this, &CLPRLedShowConfigWidget::onBtnRadioOut);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CLPRLedShowConfigWidget::onCheckClicked);
    applyOffered();
}

CLPRLedShowConfigWidget::~CLPRLedShowConfigWidget()
{
    delete m_ui;
}

void CLPRLedShowConfigWidget::buildGroup(QWidget *group, int firstRow, CLprLedScreenLabel **screen)
{
    auto *grid = new QGridLayout(group);
    grid->setSpacing(10);
    for (int r = 0; r < 2; ++r) {
        const int row = firstRow + r;
        auto *line = new QHBoxLayout;
        auto *label = new QLabel(r == 0 ? tr("First Line") : tr("Second Line"), group);
        label->setFixedSize(90, 25);
        line->addWidget(label);
        for (int item = 0; item < ItemCount; ++item) {
            auto *b = new QCheckBox(tr(BoxTexts[item]), group);
            // 80 wide, or as wide as a longer (translated) text needs.
            b->setMinimumSize(80, 25);
            b->setFixedHeight(25);
            b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
            line->addWidget(b);
            // The clicked signal is used because setChecked does not emit it: ticks set by
            // showPlans or removed by onCheckClicked do not come back through the mapper.
            connect(b, &QCheckBox::clicked, m_mapper, qOverload<>(&QSignalMapper::map));
            // One number carries both coordinates. With eight items, row 2 and item 3 give 19,
            // which onCheckClicked splits into 19 / 8 = 2 and 19 % 8 = 3.
            m_mapper->setMapping(b, row * ItemCount + item);
            m_boxes[size_t(row)][size_t(item)] = b;
        }
        auto *custom = new QLineEdit(group);
        custom->setFixedSize(90, 25);
        // The camera's field holds 119 bytes; the box takes no more
        // characters than could ever fit.
        custom->setMaxLength(CustomWidth - 1);
        line->addWidget(custom);
        m_custom[size_t(row)] = custom;
        // An empty widget takes up the spare width, so the boxes stay together on the left when
        // some of them are hidden.
        auto *rest = new QWidget(group);
        rest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        rest->setFixedHeight(25);
        line->addWidget(rest);
        grid->addLayout(line, r, 0);
    }
    *screen = new CLprLedScreenLabel(group);
    (*screen)->setFixedSize(150, 80);
    // The preview stands in the second column and spans both lines.
    grid->addWidget(*screen, 0, 1, 2, 1);
}

int CLPRLedShowConfigWidget::planOffset(int direction, bool busy)
{
    // The plans follow each other as direction 0 idle, direction 0 busy, direction 1 idle,
    // direction 1 busy. Direction 1 busy thus starts at 4 + 3 * PlanSize.
    return PlansStart + (direction * 2 + (busy ? 1 : 0)) * PlanSize;
}

bool CLPRLedShowConfigWidget::offered(int direction, bool busy, int item)
{
    // The range checks come first because both the table lookup and the shift need valid numbers.
    return direction >= 0 && direction < 2 && item >= 0 && item < ItemCount &&
           (Offered[direction][busy ? 1 : 0] >> item & 1u);
}

QString CLPRLedShowConfigWidget::previewText(int item, const QString &custom)
{
    // The preview uses the current time and fixed sample figures; only the custom item shows text
    // that the user entered.
    const QDateTime now = QDateTime::currentDateTime();
    switch (item) {
    case Time:
        // Each arg call fills the lowest marker still left, so the order of the calls is the order
        // on the screen.
        return QStringLiteral("%1%2%3%4%5%6%7%8%9%10")
            .arg(now.date().year())
            .arg(tr("Year"))
            .arg(now.date().month())
            .arg(tr("Month"))
            .arg(now.date().day())
            .arg(tr("Day"))
            .arg(now.time().hour())
            .arg(tr("Hour"))
            .arg(now.time().minute())
            .arg(tr("Minute"));
    case VehLeft:
        return QStringLiteral("%1:%2").arg(tr("Free parking "), QStringLiteral("999"));
    case PlateCode:
        return tr("Show Plate Code");
    case Welcome:
        return tr("Welcome to Korvel");
    case VehPay:
        return QStringLiteral("%1%2%3").arg(tr("Please Pay "), QStringLiteral("10"), tr(" yuan"));
    case VehTime:
        return QStringLiteral("%1%2%3").arg(tr("Stop Car for"), QStringLiteral("2"), tr(" hours"));
    case VehPeriod:
        return QStringLiteral("%1%2%3").arg(tr("Valid for "), QStringLiteral("30"), tr(" days"));
    default:
        return custom;
    }
}

void CLPRLedShowConfigWidget::applyOffered()
{
    // Visibility also decides what is saved, since collectRecord passes over hidden boxes.
    for (int row = 0; row < Rows; ++row) {
        const bool busy = row >= 2;
        for (int item = 0; item < ItemCount; ++item)
            box(row, item)->setVisible(offered(m_direction, busy, item));
        customText(row)->setVisible(offered(m_direction, busy, Custom));
    }
}

void CLPRLedShowConfigWidget::onCheckClicked(int id)
{
    // In the last step, row ^ 1 swaps 0 with 1 and 2 with 3, which is the other line of the same
    // plan. The custom item is exempt and may stand on both lines, each with its own text.
    const int row = id / ItemCount, item = id % ItemCount;
    if (row < 0 || row >= Rows || item == Custom || !box(row, item)->isChecked())
        return;
    // An item stands on one line of a plan at most.
    box(row ^ 1, item)->setChecked(false);
}

void CLPRLedShowConfigWidget::onBtnCancel()
{
    close();
}

void CLPRLedShowConfigWidget::onBtnRadioIn()
{
    m_ui->radioButtonIn->setChecked(true);
    setDirection(0);
}

void CLPRLedShowConfigWidget::onBtnRadioOut()
{
    m_ui->radioButtonOut->setChecked(true);
    setDirection(1);
}

void CLPRLedShowConfigWidget::setDirection(int direction)
{
    // A click on the direction already chosen must not reload the plans, as that would discard
    // ticks not yet collected.
    if (direction == m_direction)
        return;
    // The direction has to change first, because both calls below read it. showPlans then reloads
    // from the record, so uncollected ticks of the direction being left are dropped.
    m_direction = direction;
    applyOffered();
    showPlans();
}

void CLPRLedShowConfigWidget::appendPreview(int row, int item, const QString &custom)
{
    QString &text = m_preview[size_t(row)];
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += previewText(item, custom);
}

void CLPRLedShowConfigWidget::showRecord()
{
    m_ui->checkBoxAudio->setChecked(m_record[0] != 0);
    showPlans();
}

void CLPRLedShowConfigWidget::showPlans()
{
    ConfigRecord r(m_record.data(), m_record.size());
    // Everything is emptied first, because the decoding below only ever adds ticks and text.
    for (int row = 0; row < Rows; ++row) {
        for (int item = 0; item < ItemCount; ++item)
            box(row, item)->setChecked(false);
        customText(row)->clear();
        m_preview[size_t(row)].clear();
    }
    for (int busy = 0; busy < 2; ++busy) {
        const int plan = planOffset(m_direction, busy != 0);
        for (int k = 0; k < EntriesPerPlan; ++k) {
            // Within an entry, byte 0 marks it as used, byte 2 holds the line, byte 3 the item,
            // and the custom text starts at byte 4.
            const size_t e = size_t(plan + k * EntrySize);
            // Read as a signed byte, 0xFF becomes -1 and is skipped by the range check below.
            const int item = int8_t(r.uint8(e + 3));
            if (r.uint8(e) == 0 || item < 0 || item >= ItemCount)
                continue;
            const int row = busy * 2 + (r.uint8(e + 2) < 2 ? 0 : 1);
            // An item that the plan does not offer is ticked too, but its box is hidden, so
            // collectRecord leaves it out.
            box(row, item)->setChecked(true);
            QString custom;
            if (item == Custom) {
                custom = DeviceText::read(r, e + 4, CustomWidth);
                customText(row)->setText(custom);
            }
            appendPreview(row, item, custom);
        }
    }
    refreshPreviews();
}

void CLPRLedShowConfigWidget::collectRecord()
{
    // Only the audio flag and the two plans of the current direction are rewritten; the plans of
    // the other direction keep their bytes.
    ConfigRecord r(m_record.data(), m_record.size());
    r.setUInt8(0, m_ui->checkBoxAudio->isChecked() ? 1 : 0);
    for (QString &p : m_preview)
        p.clear();
    // The entries used so far in the idle and the busy plan; both lines of a plan draw on the same
    // supply.
    int count[2] = {0, 0};
    // With items in the outer loop, entries are stored in item order, whichever line they belong
    // to. Ticks beyond EntriesPerPlan are not stored.
    for (int item = 0; item < ItemCount; ++item) {
        for (int row = 0; row < Rows; ++row) {
            QCheckBox *b = box(row, item);
            const int busy = row / 2;
            // isHidden looks at the box's own setting, not at its parents, so the plans are
            // collected correctly even while the page itself is not on screen.
            if (b->isHidden() || !b->isChecked() || count[busy] >= EntriesPerPlan)
                continue;
            // The count is raised after use: the first entry of a plan goes to offset 0, the
            // second to EntrySize.
            const size_t e = size_t(planOffset(m_direction, busy != 0) + count[busy]++ * EntrySize);
            // Zeroing the whole entry removes an old custom text and clears byte 1, which is not
            // set here.
            r.setBytes(e, QByteArray(EntrySize, '\0'));
            r.setUInt8(e, 1);
            r.setUInt8(e + 2, uint8_t(row % 2 + 1));
            r.setUInt8(e + 3, uint8_t(item));
            const QString custom = item == Custom ? customText(row)->text() : QString();
            if (item == Custom)
                DeviceText::write(r, e + 4, CustomWidth, custom);
            appendPreview(row, item, custom);
        }
    }
    for (int busy = 0; busy < 2; ++busy) {
        const int plan = planOffset(m_direction, busy != 0);
        // Unused entries are zeroed so that their first byte marks them as free; otherwise items
        // unticked by the user would reappear.
        for (int k = count[busy]; k < EntriesPerPlan; ++k)
            r.setBytes(size_t(plan + k * EntrySize), QByteArray(EntrySize, '\0'));
    }
}

void CLPRLedShowConfigWidget::written(bool ok)
{
    // collectRecord has already rebuilt the preview texts, but the screens take them over only
    // after a successful write and keep the old ones after a failure.
    if (ok)
        refreshPreviews();
}

void CLPRLedShowConfigWidget::refreshPreviews()
{
    // Each screen is stopped before its lines change, and both start again together once the texts
    // are in place.
    m_idleScreen->stopScroll();
    m_idleScreen->setLines(m_preview[0], m_preview[1]);
    m_busyScreen->stopScroll();
    m_busyScreen->setLines(m_preview[2], m_preview[3]);
    m_idleScreen->startScroll();
    m_busyScreen->startScroll();
}

void CLPRLedShowConfigWidget::hideEvent(QHideEvent *event)
{
    // A hidden page has no need to scroll; refreshPreviews starts the screens again.
    CLprFunctionPage::hideEvent(event);
    m_idleScreen->stopScroll();
    m_busyScreen->stopScroll();
}
