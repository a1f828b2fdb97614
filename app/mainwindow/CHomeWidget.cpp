/*
 * Lays out three button panels one above the other and turns a press in one of them into
 * selectedFuction with the id of the page to open. Buttons come in through addButton, which loads
 * their picture from the skin by key.
 */
#include "CHomeWidget.h"

#include "CButtonPanel.h"
#include "CFuncWidgetManager.h"
#include "CSkinManager.h"

#include <QVBoxLayout>

CHomeWidget::CHomeWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("HomeWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString titles[3] = {tr("General Functions"), tr("Config Manager"), tr("Extensions")};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new CButtonPanel(this);
        m_panels[i]->setTitle(titles[i]);
        m_panels[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(m_panels[i]);
        connect(m_panels[i], &CButtonPanel::btnClicked, this, &CHomeWidget::onFuctionSelected);
    }
}

int CHomeWidget::addButton(int panel, const QString &title, const QString &tip, const QIcon &, int id,
                           const QString &key)
{
    if (panel < 0 || panel > 2)
        return -1;
    const QIcon picture(CSkinManager::skinPath() + QStringLiteral("/buttons/") + key + QStringLiteral("_normal.png"));
    const QList<QSize> sizes = picture.availableSizes(QIcon::Normal, QIcon::Off);
    // The button takes the picture's own size; a missing or unreadable picture gives 140 by 100.
    const QSize size = sizes.isEmpty() || sizes.first().isEmpty() ? QSize(140, 100) : sizes.first();
    return m_panels[panel]->appendButton(title, tip, picture, id, size, key);
}

void CHomeWidget::onFuctionSelected(int id)
{
    // Id 1 asks for a free live page rather than a fixed one: free slot 1 becomes page 3. With the
    // four slots taken it falls back to page 5.
    if (id == 1) {
        const int index = CFuncWidgetManager::Instance()->allocLivePage(1);
        id = index < 0 ? 5 : index + 2;
    }
    emit selectedFuction(id);
}
