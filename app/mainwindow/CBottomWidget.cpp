/*
 * Builds a bar of four labels, a user pair and a time pair, once in the constructor. The user name
 * is read from the settings at that moment and the time is a fixed text, so neither follows later
 * changes.
 */
#include "CBottomWidget.h"

#include "CMainIni.h"

#include <QHBoxLayout>
#include <QLabel>

CBottomWidget::CBottomWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CBottomWidget"));
    resize(535, 30);
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    // The layout belongs to this holder of fixed geometry, not to the bar, so resizing the bar
    // does not move or stretch the labels.
    holder->setGeometry(10, 0, 411, 31);
    auto *layout = new QHBoxLayout(holder);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        const char *name;
        QString text;
    } labels[] = {{"labelUserTag", tr("User:")},
                  {"labelUser", CMainIni::value(SettingsKeys::LoginUserName)},
                  {"labelTimeTag", tr("Time:")},
                  {"labelTime", QStringLiteral("2014/12/20  12:00:00")}};
    for (const auto &entry : labels) {
        auto *label = new QLabel(entry.text, holder);
        label->setObjectName(QLatin1String(entry.name));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color:rgb(92,101,118);font-family:Arial Black;font-size:16px;"));
        layout->addWidget(label);
    }
}
