/*
 * Ties the decoder page together: the trees supply devices to drag, the store holds the schemes,
 * and the scene shows the scheme picked in the combo box. Selections go through onComboScheme,
 * which first settles unsaved changes and then hands the scene a pointer into the store. The scene
 * must therefore be cleared before the store deletes a scheme or is destroyed itself. m_unsaved,
 * m_newScheme and m_editing carry the editing state between the slots, and saving resets all
 * three. Menu slots take their decoder from m_menuDecoder, which is set only while a menu is being
 * handled.
 */
#include "CDecCofingPanel.h"

#include "CCopyDragTreeView.h"
#include "CDecoderDisplayBox.h"
#include "CDigiChannelCfgPanel.h"
#include "CDrawerBox.h"
#include "CGlobalLogic.h"
#include "CInputDialog.h"
#include "CModelManager.h"
#include "CXmlDecoderPreProgramManager.h"
#include "FixedText.h"
#include "QTVWallScene.h"
#include "UserFolders.h"
#include "ui_CDecCofingPanel.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kDecoderTreeModel = 2;
constexpr int kCameraTreeModel = 3;
constexpr int kDecoderType = 3;
// These codes travel as the data of a menu action and are taken apart again in onMenuTriggered.
constexpr int kPreview = 0;
constexpr int kChannelDialog = 1;
constexpr int kRemove = 2;

// The local static is built on first use, so a test can set the hook at any time. While it is
// empty, the real message box runs.
CDecCofingPanel::PromptHook &promptHook()
{
    static CDecCofingPanel::PromptHook hook;
    return hook;
}

CDecCofingPanel::MenuHook &menuHook()
{
    static CDecCofingPanel::MenuHook hook;
    return hook;
}

} // namespace

void CDecCofingPanel::setPromptHook(PromptHook hook)
{
    promptHook() = std::move(hook);
}

void CDecCofingPanel::setMenuHook(MenuHook hook)
{
    menuHook() = std::move(hook);
}

CDecCofingPanel::CDecCofingPanel(QWidget *parent)
    : CDropWidget(parent), m_ui(std::make_unique<Ui::CDecCofingPanel>()),
      m_store(std::make_unique<CXmlDecoderPreProgramManager>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("MainWidget_CDecCofingPanel"));
    m_ui->m_drawer->setFixedWidth(190);

    m_decoderTree = new CCopyDragTreeView(this);
    m_cameraTree = new CCopyDragTreeView(this);
    CModelManager *models = CModelManager::Instance();
    m_decoderTree->setModel(models->getModel(kDecoderTreeModel));
    m_cameraTree->setModel(models->getModel(kCameraTreeModel));
    for (CCopyDragTreeView *tree : {m_decoderTree, m_cameraTree}) {
        tree->setDragEnabled(true);
        tree->setDragDropMode(QAbstractItemView::DragOnly);
        tree->setDefaultDropAction(Qt::CopyAction);
    }
    // An item view gets its mouse events on the viewport, so a filter on the tree itself would
    // miss them.
    m_decoderTree->viewport()->installEventFilter(this);
    m_ui->m_drawer->addItem(tr("Decoder"), m_decoderTree);
    m_ui->m_drawer->addItem(tr("Cameras"), m_cameraTree);
    m_ui->m_drawer->setCurrentItem(0);

    m_scene = new QTVWallScene(this);
    m_scene->setSceneRect(0, 0, 2000, 1000);
    m_ui->view->setScene(m_scene);

    // The folder must exist before a later save can create the file in it.
    QDir().mkpath(QFileInfo(schemeFile()).absolutePath());
    m_store->loadFile(schemeFile());
    // Needs the scene and the loaded store, because it may show a scheme at once.
    loadSchemes();

    m_ui->m_lbScheme->setText(tr("Scheme"));
    m_ui->m_btnNew->setText(tr("New"));
    m_ui->m_btnModify->setText(tr("Modify"));
    m_ui->m_btnDelete->setText(tr("Delete"));
    m_ui->m_btnSave->setText(tr("save"));
    for (QWidget *b : {m_ui->m_btnNew, m_ui->m_btnModify, m_ui->m_btnDelete, m_ui->m_btnSave})
        b->setObjectName(QStringLiteral("NormalFunctionToolButton"));

    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, qOverload<>(&CDecCofingPanel::onSavePreProgram));
    connect(m_ui->m_btnModify, &QToolButton::clicked, this, qOverload<>(&CDecCofingPanel::onModify));
    connect(m_ui->m_btnNew, &QToolButton::clicked, this, &CDecCofingPanel::onNewScheme);
    connect(m_ui->m_btnDelete, &QToolButton::clicked, this, &CDecCofingPanel::onRemoveScheme);
    connect(m_scene, &QTVWallScene::doubleClicked, this, &CDecCofingPanel::onShowDecoderDisplay);
    connect(m_scene, &QTVWallScene::rightClicked, this, qOverload<long>(&CDecCofingPanel::onShowDecRightMenu));
    connect(facade, &CGlobalLogic::deviceDisconected, m_scene, &QTVWallScene::onDeviceDisconnect);
    connect(facade, &CGlobalLogic::deviceConnected, m_scene, &QTVWallScene::onDeviceConnect);
    // Connected after loadSchemes, so filling the list does not run the slot through the signal.
    connect(m_ui->m_comboBox, &QComboBox::currentIndexChanged, this, &CDecCofingPanel::onComboScheme);
}

// The store is a member and is destroyed before QObject deletes the child scene, so the scene has
// to drop its pointers here.
CDecCofingPanel::~CDecCofingPanel()
{
    // The wall points into the store's schemes.
    m_scene->clear();
    // The pointer is null if the box was closed and has deleted itself, and deleting null does
    // nothing.
    delete m_box;
}

// Each login name has a scheme file of its own. The path follows whoever is logged in at the time
// of the call.
QString CDecCofingPanel::schemeFile() const
{
    Halvo_UserInfo user{};
    CGlobalLogic::Instance()->getLoginedUser(&user);
    return UserFolders::forUser(UserFolders::LocalAccount, FixedText::read(user.Name)) +
           QStringLiteral("/DecoderXml.xml");
}

bool CDecCofingPanel::isSchemeNameExist(const QString &name) const
{
    return m_store->isProgramNameExist(name);
}

void CDecCofingPanel::loadSchemes()
{
    // With no scheme there is nothing to modify, save or delete, so only New remains.
    if (m_store->programs().isEmpty()) {
        m_ui->m_btnNew->show();
        m_ui->m_btnModify->hide();
        m_ui->m_btnSave->hide();
        m_ui->m_btnDelete->hide();
        return;
    }
    for (DecoderPreProgram *scheme : m_store->programs()) {
        m_ui->m_comboBox->addItem(scheme->name, scheme->id);
        if (!scheme->used)
            continue;
        const int index = m_ui->m_comboBox->count() - 1;
        m_ui->m_comboBox->setCurrentIndex(index);
        // Called directly because the combo box is not connected yet. If several schemes are
        // marked used, each is loaded in turn and unmarks the one before, so the last one stays.
        onComboScheme(index);
    }
    onModify(false);
}

// Switches the wall to the entry at index. An index of -1, as after the last entry is removed, has
// no data and ends in the branch that clears the wall.
void CDecCofingPanel::onComboScheme(int index)
{
    if (m_unsaved) {
        int answer = 1;
        const QString text = tr("Current Scheme has not been saved, do you want to save it or not?");
        if (promptHook()) {
            answer = promptHook()(text);
        } else {
            QMessageBox box(QMessageBox::Warning, tr("Prompt"), text, QMessageBox::NoButton, this);
            QPushButton *ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
            box.addButton(tr("Cancel"), QMessageBox::RejectRole);
            box.setDefaultButton(ok);
            box.exec();
            // Whatever is not OK counts as Cancel, Escape included.
            answer = box.clickedButton() == ok ? 0 : 1;
        }
        if (answer == 0)
            onSavePreProgram(true);
        // Reset after either answer, so the question is not asked again at the next selection.
        m_unsaved = false;
        m_newScheme = false;
    }
    // Entries carry the scheme's id: a scheme the store no longer holds is
    // never reached through its entry.
    const QVariant id = m_ui->m_comboBox->itemData(index);
    DecoderPreProgram *scheme = id.isValid() ? m_store->findProgramById(id.toInt()) : nullptr;
    if (scheme) {
        scheme->used = true;
        m_scene->loadPreProgram(scheme);
        // Moves the used mark to the new scheme. The comparison keeps the mark when the same
        // scheme is selected again.
        if (m_current && m_current != scheme)
            m_current->used = false;
        m_current = scheme;
        // A scheme just created opens for editing, an existing one for viewing.
        onModify(m_newScheme);
        return;
    }
    m_scene->clear();
    m_current = nullptr;
    m_newScheme = false;
    onModify(false);
}

void CDecCofingPanel::onNewScheme()
{
    QString proposed;
    // Proposes the first free number: with 1 and 3 taken it offers 2. If all 256 are taken, the
    // last name tried is still offered.
    for (int i = 1; i <= 256; ++i) {
        proposed = tr("New Scheme") + QStringLiteral(" %1").arg(i);
        if (!isSchemeNameExist(proposed))
            break;
    }
    bool ok = false;
    const QString name =
        CInputDialog::getText(this, tr("New Scheme"), tr("Scheme Name:"), QLineEdit::Normal, proposed, &ok);
    if (!ok || name.isEmpty())
        return;
    DecoderPreProgram *scheme = m_store->createProgram(name);
    // Set before the entry is added: the first entry of a list is selected
    // as it is added.
    m_newScheme = true;
    m_ui->m_comboBox->addItem(scheme->name, scheme->id);
    m_ui->m_comboBox->setCurrentIndex(m_ui->m_comboBox->count() - 1);
    // Set only after the entry is selected; earlier, onComboScheme would ask about saving the
    // scheme just made.
    m_unsaved = true;
}

// Swaps the two button sets, Save against New, Modify and Delete, and lets the wall be edited to
// match. It leaves m_unsaved alone.
void CDecCofingPanel::onModify(bool on)
{
    m_editing = on;
    m_ui->m_btnNew->setVisible(!on);
    m_ui->m_btnDelete->setVisible(!on);
    m_ui->m_btnModify->setVisible(!on);
    m_ui->m_btnSave->setVisible(on);
    m_scene->setEditable(on);
}

// Ends editing and writes the store. The argument has no effect, and onRemoveScheme calls this
// too, to get the removal into the file.
void CDecCofingPanel::onSavePreProgram(bool)
{
    m_ui->m_btnNew->show();
    m_ui->m_btnModify->show();
    m_ui->m_btnDelete->show();
    m_ui->m_btnSave->hide();
    m_newScheme = false;
    m_editing = false;
    m_unsaved = false;
    m_scene->setEditable(false);
    m_store->saveFile();
}

void CDecCofingPanel::onRemoveScheme()
{
    if (!m_current)
        return;
    const int id = m_current->id;
    // The wall lets go of the scheme's windows before the store deletes them.
    m_scene->clear();
    // Must be null before the entry goes: removing it selects a neighbour and runs onComboScheme,
    // which would otherwise write to the deleted scheme.
    m_current = nullptr;
    m_store->removeProgram(id);
    m_ui->m_comboBox->removeItem(m_ui->m_comboBox->currentIndex());
    // Saved after the selection has moved, so the used mark already sits on the scheme now shown.
    onSavePreProgram(false);
    // The save has just shown these buttons again, but without a scheme they have nothing to act
    // on.
    if (m_ui->m_comboBox->count() == 0) {
        m_ui->m_btnModify->hide();
        m_ui->m_btnDelete->hide();
    }
}

// fromWall is 1 for a decoder on the wall and 0 for one in the tree. Delete is offered only on the
// wall and only while editing.
void CDecCofingPanel::onShowDecRightMenu(long decoder, int fromWall)
{
    m_menuDecoder = decoder;
    QMenu menu(this);
    menu.addAction(tr("Preview"))->setData(kPreview);
    if (fromWall && m_editing)
        menu.addAction(tr("Delete"))->setData(kRemove);
    QAction *chosen = menuHook() ? menuHook()(menu) : menu.exec(QCursor::pos());
    // Null when the menu was dismissed. The action belongs to the local menu, so it is handled
    // before this function returns.
    if (chosen)
        onMenuTriggered(chosen);
    m_menuDecoder = -1;
}

void CDecCofingPanel::onMenuTriggered(QAction *action)
{
    switch (action->data().toInt()) {
    case kPreview:
        onTreeDecoderShow();
        break;
    case kChannelDialog:
        onTreeDecoderConfig();
        break;
    case kRemove:
        onRemoveWnd();
        break;
    default:
        break;
    }
}

void CDecCofingPanel::onTreeDecoderShow()
{
    onShowDecoderDisplay(m_menuDecoder);
}

void CDecCofingPanel::onTreeDecoderConfig()
{
    onShowDigiChlCfg(m_menuDecoder);
}

void CDecCofingPanel::onRemoveWnd()
{
    m_scene->removeDecoder(m_menuDecoder);
}

void CDecCofingPanel::onShowDecoderDisplay(long decoder)
{
    // Made on first use and again after the user has closed it. It is placed over the wall only
    // then, so a box the user has moved stays where it is.
    if (!m_box) {
        m_box = new CDecoderDisplayBox(this);
        m_box->resize(800, 600);
        m_box->move(m_ui->view->mapToGlobal(QPoint(0, 0)));
    }
    // setDecoder reports its own failures, and a box without a valid decoder is hidden.
    m_box->setVisible(m_box->setDecoder(decoder));
}

void CDecCofingPanel::onShowDigiChlCfg(long decoder)
{
    if (!m_channelDialog)
        m_channelDialog = new CDigiChannelCfgPanel(this);
    m_channelDialog->setDecoder(decoder);
    m_channelDialog->show();
}

// Qt does not hide child windows along with their parent, so both are hidden here. The channel
// dialog comes back with the page if it was open; the display box stays hidden.
void CDecCofingPanel::setVisible(bool visible)
{
    if (!visible) {
        if (m_box)
            m_box->hide();
        m_channelDialogWasVisible = m_channelDialog && m_channelDialog->isVisible();
        if (m_channelDialog)
            m_channelDialog->hide();
    }
    CDropWidget::setVisible(visible);
    if (visible && m_channelDialogWasVisible && m_channelDialog)
        m_channelDialog->show();
}

bool CDecCofingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_decoderTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The event was sent to the viewport, so its position is already in the coordinates
        // indexAt expects.
        const QModelIndex index = m_decoderTree->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::RightButton && index.isValid() &&
            index.data(DeviceRole::Type).toInt() == kDecoderType)
            onShowDecRightMenu(long(index.data(DeviceRole::Id).toLongLong()), 0);
    }
    // The press still goes on to the tree, once the menu has closed.
    return CDropWidget::eventFilter(watched, event);
}

void CDecCofingPanel::resizeEvent(QResizeEvent *event)
{
    CDropWidget::resizeEvent(event);
}
