/*
 * Builds the tile for one planned channel and reports clicks on its close button. The tile keeps
 * its own copy of the channel's record, shows the name through the setText signal and hands
 * removal to the page by signal, so it never removes itself.
 */
#include "CSelvaneDeviceSetItem.h"

#include "CSelvaneDeviceSetWidget.h"
#include "CSkinManager.h"
#include "FixedText.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

CSelvaneDeviceSetItem::CSelvaneDeviceSetItem(int kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    resize(170, 140);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // A filler gets no label, button or connections, so m_name and m_close stay null.
    if (kind != 0) {
        auto *plain = new QWidget(this);
        plain->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(plain, 0, 0);
        return;
    }
    auto *main = new QToolButton(this);
    main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    main->setStyleSheet(QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/recordchannel.png)}"
                                       "QToolButton:hover{border:0px;border-image:url(%1/icons/recordchannel.png)}"
                                       "QToolButton:checked{border:0px;border-image:url(%1/icons/recordchannel.png);"
                                       "color:rgb(250,250,250)}")
                            .arg(CSkinManager::skinPath()));
    m_name = new QLabel(this);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setFixedHeight(20);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("TabCloseButton"));
    m_close->setFixedSize(20, 20);
    grid->addWidget(main, 0, 0, 1, 2);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_close, 1, 1);
    connect(main, &QToolButton::clicked, this, &CSelvaneDeviceSetItem::onBtnMainShow);
    connect(m_close, &QToolButton::clicked, this, &CSelvaneDeviceSetItem::onBtnDelete);
    connect(this, &CSelvaneDeviceSetItem::setText, m_name, &QLabel::setText);
    // The connection is made only when the parent passed in is the page itself. A tile created
    // directly inside another widget would show a close button that removes nothing; moving it to
    // another parent later keeps the connection.
    if (auto *tab = qobject_cast<CSelvaneDeviceSetWidget *>(parent))
        connect(this, &CSelvaneDeviceSetItem::removeDevice, tab, &CSelvaneDeviceSetWidget::onRemoveDevice);
}

// The label reads "<device name>:<channel name>". The text goes out as a signal, so the call also
// works on a filler, which has no label.
int CSelvaneDeviceSetItem::setDeviceInfo(const Halvo_SelvaneDeviceInfo &info)
{
    m_info = info;
    emit setText(QStringLiteral("%1:%2").arg(FixedText::read(m_info.Name), FixedText::read(m_info.ChannelName)));
    return 1;
}

void CSelvaneDeviceSetItem::onBtnDelete()
{
    // The page finds the tile by device and channel, so that pair must be unique among the tiles.
    emit removeDevice(m_info.DeviceID, m_info.RecordChannel, static_cast<long>(reinterpret_cast<intptr_t>(this)));
}

void CSelvaneDeviceSetItem::onBtnMainShow() {}
