// The decoder page on the real library and the simulated decoders: schemes
// made, edited, saved, reloaded and deleted, decoders dropped with the
// decoder tree's own drag data, moved and resized, coloured by their
// connection, and the display box opened from the wall.
#include "CCopyDragTreeView.h"
#include "CDecCofingPanel.h"
#include "CDecoderDisplayBox.h"
#include "CDecoderItem.h"
#include "CDigiChannelCfgPanel.h"
#include "CInputDialog.h"
#include "CXmlDecoderPreProgramManager.h"
#include "DecoderFleet.h"
#include "DefaultUser.h"
#include "EResizeFocus.h"
#include "QTVWallScene.h"
#include "SceneInput.h"
#include "TestEnvironment.h"
#include "UserFolders.h"
#include "ui_CDecCofingPanel.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

#include <gtest/gtest.h>

using decoderfleet::Fleet;

namespace {

constexpr const char *Decoder = "127.0.0.15";

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Which of New, Modify, Delete and save the page shows.
QString buttons(CDecCofingPanel &page)
{
    QStringList shown;
    for (QToolButton *b :
         {page.form()->m_btnNew, page.form()->m_btnModify, page.form()->m_btnDelete, page.form()->m_btnSave})
        if (!b->isHidden())
            shown << b->text();
    return shown.join(QLatin1Char(','));
}

// The decoder tree's row of a decoder, as the page's tree shows it.
QModelIndex decoderRow(CDecCofingPanel &page, long id)
{
    QAbstractItemModel *model = page.decoderTree()->model();
    const QModelIndexList found =
        model->match(model->index(0, 0), DeviceRole::Id, QVariant::fromValue(int(id)), 1, Qt::MatchRecursive);
    return found.value(0);
}

void dropOnWall(CDecCofingPanel &page, const QModelIndex &row, QPointF at)
{
    std::unique_ptr<QMimeData> data(page.decoderTree()->model()->mimeData({row}));
    sceneinput::drop(*page.scene(), data.get(), at);
}

void leftDrag(QGraphicsScene *scene, QPointF from, QPointF to)
{
    sceneinput::leftDrag(*scene, from, {to});
}

QStringList rects(const QTVWallScene &scene)
{
    QStringList out;
    for (const CDecoderItem *i : scene.items()) {
        const QRect r = i->window()->rect;
        out << QStringLiteral("%1 %2,%3 %4x%5")
                   .arg(i->window()->devID)
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height());
    }
    return out;
}

class PageFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts as the user's first visit to the page.
        QFile::remove(UserFolders::forUser(UserFolders::LocalAccount, QString::fromUtf8(DefaultUser::kName)) +
                      QStringLiteral("/DecoderXml.xml"));
        CInputDialog::setExecHook([this](CInputDialog &d) {
            proposed = d.findChild<QLineEdit *>()->text();
            if (!typed.isEmpty())
                d.findChild<QLineEdit *>()->setText(typed);
            return QDialog::Accepted;
        });
        CDecCofingPanel::setMenuHook([this](QMenu &menu) -> QAction * {
            menuTexts.clear();
            for (QAction *a : menu.actions())
                menuTexts << a->text();
            for (QAction *a : menu.actions())
                if (a->text() == chooseInMenu)
                    return a;
            return nullptr;
        });
        CDecCofingPanel::setPromptHook([this](const QString &text) {
            prompts << text;
            return promptAnswer;
        });
    }

    void TearDown() override
    {
        CInputDialog::setExecHook(nullptr);
        CDecCofingPanel::setMenuHook(nullptr);
        CDecCofingPanel::setPromptHook(nullptr);
    }

    QString proposed;
    QString typed;
    QStringList menuTexts;
    QString chooseInMenu;
    QStringList prompts;
    int promptAnswer = 0;
};

} // namespace

TEST_F(PageFleet, WallIsMadeSavedAndReloaded)
{
    Fleet fleet;
    ASSERT_TRUE(fleet.start({{Decoder, 34567, "Demo Decoder"}, {Fleet::AnalogDecoder, 34567, "Wall Decoder"}}));
    const long decoder = fleet.id(Decoder);
    const long wall = fleet.id(Fleet::AnalogDecoder);
    QString path;
    QStringList layout;
    QByteArray saved;
    {
        CDecCofingPanel page;
        path = page.schemeFile();
        EXPECT_TRUE(path.startsWith(torvin::test::dataRoot() + QStringLiteral("/data/users/"))) << path.toStdString();
        EXPECT_EQ(page.form()->m_comboBox->count(), 0);
        EXPECT_EQ(buttons(page), QStringLiteral("New"));

        page.onNewScheme();
        EXPECT_EQ(proposed, QStringLiteral("New Scheme 1"));
        ASSERT_EQ(page.form()->m_comboBox->count(), 1);
        EXPECT_TRUE(page.isEditing());
        EXPECT_EQ(buttons(page), QStringLiteral("save"));

        // Both decoders from the tree, the second dropped twice.
        const int treeRows = page.decoderTree()->model()->rowCount();
        ASSERT_TRUE(decoderRow(page, decoder).isValid());
        dropOnWall(page, decoderRow(page, decoder), QPointF(100.4, 50.9));
        dropOnWall(page, decoderRow(page, wall), QPointF(600, 300));
        dropOnWall(page, decoderRow(page, wall), QPointF(900, 300));
        EXPECT_EQ(rects(*page.scene()), (QStringList{QStringLiteral("%1 100,50 100x80").arg(decoder),
                                                     QStringLiteral("%1 600,300 100x80").arg(wall)}));
        EXPECT_EQ(page.decoderTree()->model()->rowCount(), treeRows);
        EXPECT_TRUE(decoderRow(page, decoder).isValid());

        // Moved by its middle, then made larger by its bottom-right handle.
        leftDrag(page.scene(), QPointF(150, 90), QPointF(250, 140));
        page.scene()->item(decoder)->setSelected(true);
        page.show();
        page.form()->view->centerOn(page.scene()->item(decoder));
        page.form()->view->viewport()->grab();
        const QPointF corner = page.scene()->item(decoder)->handles().at(3)->sceneBoundingRect().center();
        leftDrag(page.scene(), corner, corner + QPointF(60, 30));
        EXPECT_EQ(page.scene()->item(decoder)->window()->rect, QRect(200, 100, 160, 110));

        // Grey while the decoder is offline, blue once it is back.
        const int sim = Fleet::simId(Decoder);
        devsim::Fleet::instance().setOnline(sim, false);
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [&] { return page.scene()->item(decoder)->backColor() == CDecoderItem::OfflineColour; }, 20000));
        EXPECT_EQ(page.scene()->item(wall)->backColor(), CDecoderItem::OnlineColour);
        devsim::Fleet::instance().setOnline(sim, true);
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [&] { return page.scene()->item(decoder)->backColor() == CDecoderItem::OnlineColour; }, 60000));

        page.form()->m_btnSave->click();
        EXPECT_FALSE(page.isEditing());
        EXPECT_EQ(buttons(page), QStringLiteral("New,Modify,Delete"));
        saved = fileBytes(path);
        EXPECT_TRUE(saved.contains("<PROGRAM id=\"1\" name=\"New Scheme 1\" used=\"1\">")) << saved.constData();
        layout = rects(*page.scene());
        page.hide();
    }
    {
        // A restart shows the same wall and writes the same file.
        CDecCofingPanel page;
        ASSERT_EQ(page.form()->m_comboBox->count(), 1);
        EXPECT_EQ(page.form()->m_comboBox->currentText(), QStringLiteral("New Scheme 1"));
        EXPECT_EQ(rects(*page.scene()), layout);
        EXPECT_FALSE(page.isEditing());
        page.onSavePreProgram();
        EXPECT_EQ(fileBytes(path), saved);
    }
}

TEST_F(PageFleet, SchemesMenusAndTheDisplayBox)
{
    Fleet fleet;
    ASSERT_TRUE(fleet.start({{Decoder, 34567, "Demo Decoder"}}));
    const long decoder = fleet.id(Decoder);
    CDecCofingPanel page;
    const QString path = page.schemeFile();
    page.onNewScheme();
    dropOnWall(page, decoderRow(page, decoder), QPointF(10, 10));

    // The wall's menu offers Delete only while editing; the tree's never.
    page.onShowDecRightMenu(decoder);
    EXPECT_EQ(menuTexts, (QStringList{"Preview", "Delete"}));
    page.onShowDecRightMenu(decoder, 0);
    EXPECT_EQ(menuTexts, (QStringList{"Preview"}));
    page.onSavePreProgram();
    page.onShowDecRightMenu(decoder);
    EXPECT_EQ(menuTexts, (QStringList{"Preview"}));

    // A second scheme left unsaved: switching asks, and Cancel keeps it in
    // memory only.
    typed = QStringLiteral("Lobby");
    page.onNewScheme();
    EXPECT_EQ(proposed, QStringLiteral("New Scheme 2"));
    promptAnswer = 1;
    page.form()->m_comboBox->setCurrentIndex(0);
    EXPECT_EQ(prompts, (QStringList{"Current Scheme has not been saved, do you want to save it or not?"}));
    EXPECT_FALSE(page.isEditing());
    EXPECT_TRUE(page.isSchemeNameExist(QStringLiteral("Lobby")));
    EXPECT_FALSE(fileBytes(path).contains("Lobby"));
    EXPECT_EQ(page.scene()->items().size(), 1);

    // Preview from the wall's menu opens the box on the decoder; a box
    // closed by its window is gone and the next preview makes a new one.
    chooseInMenu = QStringLiteral("Preview");
    page.onShowDecRightMenu(decoder);
    QPointer<CDecoderDisplayBox> box = page.displayBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->decoder(), decoder);
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
    EXPECT_EQ(page.displayBox(), nullptr);
    emit page.scene()->doubleClicked(decoder);
    ASSERT_NE(page.displayBox(), nullptr);
    EXPECT_TRUE(page.displayBox()->isVisible());
    // Hiding the page hides the box and the channel dialog; showing it
    // again brings back the dialog only.
    page.show();
    page.onShowDigiChlCfg(decoder);
    ASSERT_NE(page.channelDialog(), nullptr);
    EXPECT_TRUE(page.channelDialog()->isVisible());
    page.setVisible(false);
    EXPECT_FALSE(page.displayBox()->isVisible());
    EXPECT_FALSE(page.channelDialog()->isVisible());
    page.setVisible(true);
    EXPECT_TRUE(page.channelDialog()->isVisible());
    EXPECT_FALSE(page.displayBox()->isVisible());
    page.channelDialog()->hide();
    // A decoder the library no longer knows: the toast, and no box.
    Fleet::clearToast();
    page.onShowDecoderDisplay(9999);
    EXPECT_FALSE(page.displayBox()->isVisible());
    EXPECT_EQ(
        Fleet::toast(),
        QStringLiteral("The device's id is not existing!Please delete this PreProgram and add the device again!"));
    chooseInMenu.clear();

    // Deleting every scheme empties the wall and leaves only New.
    page.onRemoveScheme();
    page.onRemoveScheme();
    EXPECT_EQ(page.form()->m_comboBox->count(), 0);
    EXPECT_TRUE(page.scene()->items().isEmpty());
    EXPECT_EQ(buttons(page), QStringLiteral("New"));
    const QByteArray last = fileBytes(path);
    EXPECT_FALSE(last.contains("<PROGRAM")) << last.constData();
    EXPECT_TRUE(last.contains("<GLOBAL index=\"3\"/>")) << last.constData();
}
