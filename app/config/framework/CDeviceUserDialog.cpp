/*
 * Keeps the working buffers and shared buttons of a dialog whose request can outlive a load. Each
 * load installs zeroed buffers; requestSent() marks the current request as pending, so that the
 * next load parks it instead of freeing it, and requestAnswered() then frees whatever is parked.
 */
#include "CDeviceUserDialog.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <cstring>

CDeviceUserDialog::CDeviceUserDialog(QWidget *parent) : CBoxDialog(parent)
{
    setKeepsPlaceOnShow(true);
}

void CDeviceUserDialog::setUpButtons(QPushButton *ok, QPushButton *cancel)
{
    if (ok) {
        ok->setObjectName(QStringLiteral("NormalControlButton"));
        connect(ok, &QPushButton::clicked, this, &CDeviceUserDialog::onbtnOK);
    }
    if (cancel) {
        cancel->setObjectName(QStringLiteral("NormalControlButton"));
        connect(cancel, &QPushButton::clicked, this, &CDeviceUserDialog::onbtnCancel);
    }
}

void CDeviceUserDialog::centreOnDesktop()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize desktop = screen->geometry().size();
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
}

void CDeviceUserDialog::loadBuffers(int infoLength, int requestLength)
{
    // Moving the pointer leaves the bytes at the same address for a reader of the unanswered
    // request; with nothing pending, the reset below frees them.
    if (m_requestPending && m_request)
        m_retired.push_back(std::move(m_request));
    m_requestPending = false;
    // A negative length counts as 0, yet at least one byte is allocated, so both buffers are
    // non-null after a load.
    m_infoLength = std::max(infoLength, 0);
    m_requestLength = std::max(requestLength, 0);
    m_info.reset(new char[size_t(std::max(m_infoLength, 1))]);
    m_request.reset(new char[size_t(std::max(m_requestLength, 1))]);
    std::memset(m_info.get(), 0, size_t(std::max(m_infoLength, 1)));
    std::memset(m_request.get(), 0, size_t(std::max(m_requestLength, 1)));
}

void CDeviceUserDialog::requestSent()
{
    m_requestPending = true;
}

void CDeviceUserDialog::requestAnswered()
{
    m_requestPending = false;
    m_retired.clear();
}

void CDeviceUserDialog::clearRequest()
{
    // An answer can come before any load made a request.
    if (m_request)
        std::memset(m_request.get(), 0, size_t(m_requestLength));
}

void CDeviceUserDialog::onbtnOK() {}

void CDeviceUserDialog::onbtnCancel()
{
    close();
}
