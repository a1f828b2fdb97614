/*
 * Builds a tab widget and its row of buttons inside a container and leaves pointers to them for
 * the caller to connect. The widgets are children of the container, so they outlive this struct.
 * Saving concerns the page in front alone.
 */
#include "TabContainerFrame.h"

#include "CAlarmEventPage.h"
#include "CConfigPageBase.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>

TabContainerFrame::TabContainerFrame(QWidget *container)
{
    auto *grid = new QGridLayout(container);
    tabs = new QTabWidget(container);
    useWindowColourBehindTabs(tabs);
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(tabs, 0, 0, 1, 4);
    auto *filler = new QFrame(container);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 1, 0);
    // The container's class name is the translation context at run time; the macros below only
    // mark the texts for extraction.
    const char *context = container->metaObject()->className();
    QToolButton **buttons[3] = {&apply, &ok, &cancel};
    const char *texts[3] = {QT_TRANSLATE_NOOP("CVideoDetectConfig", "Apply"),
                            QT_TRANSLATE_NOOP("CVideoDetectConfig", "OK"),
                            QT_TRANSLATE_NOOP("CVideoDetectConfig", "Cancel")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(container);
        b->setFixedSize(80, 35);
        b->setText(QCoreApplication::translate(context, texts[i]));
        b->setObjectName(QStringLiteral("CommonToolButton"));
        grid->addWidget(b, 1, i + 1);
        *buttons[i] = b;
    }
}

void TabContainerFrame::styleButtons()
{
    for (QToolButton *b : {apply, ok, cancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

bool TabContainerFrame::saveFront(const QTabWidget *tabs)
{
    // No current tab, or a page of another type, counts as saved, so OK can still close the
    // container.
    auto *page = qobject_cast<CAlarmEventPage *>(tabs->currentWidget());
    return !page || page->trySave();
}
