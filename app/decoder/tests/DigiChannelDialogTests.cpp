#include "CDigiChannelCfgPanel.h"
#include "ui_CDigiChannelCfgPanel.h"

#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

TEST(DigiChannelDialog, FormWithoutBehaviour)
{
    CDigiChannelCfgPanel dialog;
    Ui::CDigiChannelCfgPanel *form = dialog.form();
    EXPECT_EQ(form->m_cmbLinkMode->count(), 2);
    EXPECT_EQ(form->m_channelList->columnCount(), 3);
    EXPECT_TRUE(form->m_ckbTimeSyn->isHidden());

    // The stay time stays within 10 to 600 seconds.
    form->m_sbTourTime->setValue(5);
    EXPECT_EQ(form->m_sbTourTime->value(), 10);
    form->m_sbTourTime->setValue(900);
    EXPECT_EQ(form->m_sbTourTime->value(), 600);

    // A drop on the source list is taken and changes nothing.
    dialog.show();
    QMimeData data;
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("rows"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->m_channelList->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QCoreApplication::sendEvent(form->m_channelList->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(form->m_channelList->topLevelItemCount(), 0);

    // Close hides the form; shown again it is the same empty form.
    form->m_btnClose->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    dialog.show();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(form->m_channelList->topLevelItemCount(), 0);
    EXPECT_EQ(form->m_sbTourTime->value(), 600);
}
