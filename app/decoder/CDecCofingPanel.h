#pragma once

#include "CDecoderDisplayBox.h"
#include "CDropWidget.h"
#include "ISchemeNameOwner.h"

#include <QPointer>

#include <functional>
#include <memory>

class CCopyDragTreeView;
class CDigiChannelCfgPanel;
class CXmlDecoderPreProgramManager;
class DecoderPreProgram;
class QAction;
class QMenu;
class QTreeWidgetItem;
class QTVWallScene;

namespace Ui {
class CDecCofingPanel;
}

// The decoder page (function 46): the decoder and camera trees in a drawer,
// the TV wall of the selected scheme with the scheme list above it and the
// scheme buttons below, and the decoder display box for a decoder's outputs.
// Schemes are layouts only: selecting, saving or deleting one sends nothing
// to a decoder. GUI thread.
class CDecCofingPanel : public CDropWidget, public ISchemeNameOwner
{
    Q_OBJECT
public:
    // Test seams: the save prompt's answer (0 "OK", else "Cancel") and the
    // chosen action of a context menu, in place of the blocking calls.
    using PromptHook = std::function<int(const QString &text)>;
    using MenuHook = std::function<QAction *(QMenu &menu)>;
    static void setPromptHook(PromptHook hook);
    static void setMenuHook(MenuHook hook);

    explicit CDecCofingPanel(QWidget *parent = nullptr);
    ~CDecCofingPanel() override;

    bool isSchemeNameExist(const QString &name) const override;
    void setVisible(bool visible) override;

    Ui::CDecCofingPanel *form() const { return m_ui.get(); }
    QTVWallScene *scene() const { return m_scene; }
    CXmlDecoderPreProgramManager *store() const { return m_store.get(); }
    CDecoderDisplayBox *displayBox() const { return m_box; }
    CDigiChannelCfgPanel *channelDialog() const { return m_channelDialog; }
    CCopyDragTreeView *decoderTree() const { return m_decoderTree; }
    CCopyDragTreeView *cameraTree() const { return m_cameraTree; }
    DecoderPreProgram *currentScheme() const { return m_current; }
    bool isEditing() const { return m_editing; }
    QString schemeFile() const;

public slots:
    void onTreeItemPressed(QTreeWidgetItem *) {}
    void onTreeDecoderShow();
    void onTreeDecoderConfig();
    void onRemoveWnd();
    void onMenuTriggered(QAction *action);
    void onNewScheme();
    void onModify(bool on);
    void onModify() { onModify(true); }
    void onRemoveScheme();
    void onSaveLayout() {}
    void onSavePreProgram(bool);
    void onSavePreProgram() { onSavePreProgram(true); }
    void onComboScheme(int index);
    void onShowDecoderDisplay(long decoder);
    void onShowDigiChlCfg(long decoder);
    void onShowDecRightMenu(long decoder, int fromWall);
    void onShowDecRightMenu(long decoder) { onShowDecRightMenu(decoder, 1); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadSchemes();

    std::unique_ptr<Ui::CDecCofingPanel> m_ui;
    CCopyDragTreeView *m_decoderTree;
    CCopyDragTreeView *m_cameraTree;
    QTVWallScene *m_scene;
    // The box deletes itself when its window is closed.
    QPointer<CDecoderDisplayBox> m_box;
    bool m_channelDialogWasVisible = false;
    CDigiChannelCfgPanel *m_channelDialog = nullptr;
    std::unique_ptr<CXmlDecoderPreProgramManager> m_store;
    long m_menuDecoder = -1;
    DecoderPreProgram *m_current = nullptr;
    bool m_unsaved = false;
    bool m_editing = false;
    bool m_newScheme = false;
};
