#pragma once

#include "CBoxDialog.h"
#include "HalvoClient.h"
#include "VideoTypes.h"

#include <memory>

namespace Ui {
class CTourProjectConfig;
}
class CDeviceTreeWidget;
class CVToolBtnPanel;
class CVideoWnd;

// Composes one tour project: name, stay time, layout and the channel of each
// window. Channels come from the device tree (opening binds the active
// window, double-clicking a view copies it); the grid only shows captions,
// it never plays video. A stored project is announced with projectEdited.
class CTourProjectConfig : public CBoxDialog
{
    Q_OBJECT
public:
    // The library's name field holds 63 bytes and its NUL.
    static constexpr int MaxNameBytes = 63;

    explicit CTourProjectConfig(QWidget *parent);
    ~CTourProjectConfig() override;

    // A negative index, or one the library does not have, prepares a new
    // project.
    void loadProject(int index);

    int currentIndex() const { return m_index; }
    const Halvo_ProjectInfo &record() const { return m_project; }
    Ui::CTourProjectConfig *form() const { return m_ui.get(); }
    CVideoWnd *grid() const { return m_grid; }
    CDeviceTreeWidget *deviceTree() const { return m_tree; }
    CVToolBtnPanel *toolPanel() const { return m_panel; }
    // The text the window of that index shows.
    QString windowText(int window) const;

signals:
    void projectEdited(Halvo_ProjectInfo project);

public slots:
    void onSave();
    void onContinue();
    void onBindChannel(long device, int channel, int stream, int source);
    void onUnBindWindow(int window);
    void onBindView(int view);
    void onVideoOpration(void *hWnd, Btn_Type_EX type);
    void onSetShowWndNum(int count);
    void onBtnClose();

private:
    bool hasBoundWindow() const;
    bool bindChannel(int window, int device, int channel, int stream);
    void unbind(int window);
    // The save checks; true when the record went to the library, with the
    // library's answer in result.
    bool store(int *result);
    static int oneWindowTime();

    std::unique_ptr<Ui::CTourProjectConfig> m_ui;
    CVideoWnd *m_grid = nullptr;
    CDeviceTreeWidget *m_tree = nullptr;
    CVToolBtnPanel *m_panel = nullptr;
    int m_index = -1;
    Halvo_ProjectInfo m_project{};
};
