/*
 * Builds the shared search form and guards its input. The constructor fills the type list and sets
 * the times to the whole of today; a derived panel calls checkTimes() first and then reads
 * beginTime(), endTime() and recordType(). The view kind received by onChangeRecordPannelType()
 * decides whether a search may span several days.
 */
#include "CPlaybackSearchPanel.h"

#include "CDeviceTreeWidget.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "ui_CPlaybackSearchPanel.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

struct TypeRow
{
    const char *text;
    int role; // skin colour role; 0 transparent
};

constexpr TypeRow TypeRows[] = {{"All", 0}, {"IOAlarm", 18}, {"MotionAlarm", 17}, {"Regular", 16}, {"Manual", 15}};

QIcon swatch(int role)
{
    // The skin picture only sets the size, as fill() replaces its pixels; if it can't be loaded,
    // 20 by 20 is used.
    QPixmap picture(CSkinManager::skinPath() + "/buttons/skin.png");
    if (picture.isNull())
        picture = QPixmap(20, 20);
    picture.fill(role ? CSkinManager::getColor(role) : QColor(0, 0, 0, 0));
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

CPlaybackSearchPanel::CPlaybackSearchPanel(QWidget *parent, int treeMode, const char *name)
    : QWidget(parent), m_ui(std::make_unique<Ui::CPlaybackSearchPanel>())
{
    m_ui->setupUi(this);
    setObjectName(name);
    m_ui->searchButton->setObjectName("CommonToolButton");
    m_tree = new CDeviceTreeWidget(m_ui->treeHolder, treeMode);
    auto *holder = new QVBoxLayout(m_ui->treeHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(m_tree);
    // The row number is stored as item data and comes back from recordType(), so the order of
    // TypeRows matters: MotionAlarm in row 2 is searched as type 2.
    for (int value = 0; value < int(std::size(TypeRows)); ++value)
        m_ui->typeList->addItem(swatch(TypeRows[value].role),
                                QCoreApplication::translate(metaObject()->className(), TypeRows[value].text), value);
    const int all = m_ui->typeList->findData(0);
    m_ui->typeList->setCurrentIndex(all >= 0 ? all : 0);
    const QDate today = QDate::currentDate();
    m_ui->beginEdit->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_ui->endEdit->setDateTime(QDateTime(today, QTime(23, 59, 59)));
}

CPlaybackSearchPanel::~CPlaybackSearchPanel() = default;

QDateTime CPlaybackSearchPanel::beginTime() const
{
    return m_ui->beginEdit->dateTime();
}

QDateTime CPlaybackSearchPanel::endTime() const
{
    return m_ui->endEdit->dateTime();
}

int CPlaybackSearchPanel::recordType() const
{
    return m_ui->typeList->currentData().toInt();
}

void CPlaybackSearchPanel::onChangeRecordPannelType(int kind)
{
    m_panelType = kind;
    if (kind == 1)
        m_ui->endEdit->setDate(m_ui->beginEdit->date());
}

bool CPlaybackSearchPanel::checkTimes()
{
    // Whole seconds are compared, and equal times are refused too.
    if (uint64_t(beginTime().toSecsSinceEpoch()) >= uint64_t(endTime().toSecsSinceEpoch())) {
        FancyMessageBox::showMessage(tr("The begin time should be earlier than the end time!"));
        return false;
    }
    if (m_panelType == 1 && beginTime().date() != endTime().date()) {
        FancyMessageBox::showMessage(tr("Time mode can only search a day of record!"));
        // The time of day stays, so the user can simply search again: begin 3 May 08:00 and end 4
        // May 10:00 leave the end at 3 May 10:00.
        m_ui->endEdit->setDate(m_ui->beginEdit->date());
        return false;
    }
    return true;
}
