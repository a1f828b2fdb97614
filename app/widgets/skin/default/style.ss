/* Application style sheet of the default skin. Colour names (#Name) are
   replaced by the colours of skin.xml and @skinpath by the skin folder
   before the sheet is applied. */

QWidget {
    color: #WidgetText;
    font-size: 9pt;
}

QWidget[objectName^="MainWidget_"] {
    background-color: #MainBack;
}

QDialog[objectName^="BoxDialog_"] {
    background-color: #BoxDialogBack;
    border: 1px solid #Border;
}

QDialog#CWaitingWidget {
    background-color: #BoxDialogBack;
    border: 1px solid #Border;
}

QFrame#CMessageBox {
    background-color: #MessageBoxBack;
}

QLabel#qt_msgbox_label {
    color: #StaticText;
    font-size: 10pt;
}

QLabel#PageDisabledForwordPic {
    background: transparent;
}

QFrame#DlgTitleBar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #TitleBackBegin, stop:1 #TitleBackEnd);
    border-bottom: 1px solid #DarkBorder;
}

QToolButton#SysMin, QToolButton#SysMax, QToolButton#SysClose {
    background: transparent;
    border: none;
}

QToolButton#SysMin:hover, QToolButton#SysMax:hover {
    background-color: #ButtonHover;
}

QToolButton#SysClose:hover {
    background-color: #RecordIOAlarm;
}

QPushButton#PushButtonMessage,
QPushButton#NormalControlButton,
QPushButton#CommonToolButton,
QToolButton#CommonToolButton,
QToolButton#NormalFunctionToolButton {
    color: #ButtonText;
    background-color: #ButtonBack;
    border: 1px solid #Border;
    border-radius: 3px;
    min-width: 72px;
    min-height: 22px;
    padding: 2px 10px;
}

QPushButton#PushButtonMessage:hover,
QPushButton#NormalControlButton:hover,
QPushButton#CommonToolButton:hover,
QToolButton#CommonToolButton:hover,
QToolButton#NormalFunctionToolButton:hover {
    background-color: #ButtonHover;
    border-color: #AccentColor;
}

QPushButton#PushButtonMessage:pressed,
QPushButton#NormalControlButton:pressed,
QPushButton#CommonToolButton:pressed,
QToolButton#CommonToolButton:pressed,
QToolButton#NormalFunctionToolButton:pressed {
    background-color: #ButtonPressed;
}

QPushButton:disabled, QToolButton:disabled {
    color: #DisabledText;
}

QCheckBox#CommonCheckButton::indicator:unchecked {
    image: url(@skinpath/icons/uncheck.png);
}

QCheckBox#CommonCheckButton::indicator:checked {
    image: url(@skinpath/icons/check.png);
}

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QComboBox, QDateTimeEdit {
    color: #FieldText;
    background-color: #FieldBack;
    border: 1px solid #Border;
    selection-background-color: #SelectionBack;
}

QLineEdit:disabled, QSpinBox:disabled, QComboBox:disabled {
    color: #DisabledText;
}

QComboBox::drop-down {
    border: none;
    width: 18px;
}

QComboBox::down-arrow {
    image: url(@skinpath/buttons/arrowdown.png);
}

QWidget#FileterWidget QLineEdit {
    border-radius: 3px;
}

QTableView, QTreeView, QListView {
    color: #FieldText;
    background-color: #FieldBack;
    alternate-background-color: #LoginBack;
    gridline-color: #Border;
    selection-background-color: #SelectionBack;
    border: 1px solid #Border;
}

QTableView#TableFrozen {
    border: none;
    border-right: 1px solid #Border;
}

QHeaderView::section {
    color: #ButtonText;
    background-color: #ButtonBack;
    border: none;
    border-right: 1px solid #Border;
    padding: 2px 4px;
}

QScrollBar#VerticalScrollBar:vertical {
    background: #FieldBack;
    width: 10px;
    margin: 0px;
}

QScrollBar#VerticalScrollBar::handle:vertical {
    background: #ScrollHandle;
    min-height: 24px;
    border-radius: 4px;
}

QScrollBar#HorizontalScrollBar:horizontal {
    background: #FieldBack;
    height: 10px;
    margin: 0px;
}

QScrollBar#HorizontalScrollBar::handle:horizontal {
    background: #ScrollHandle;
    min-width: 24px;
    border-radius: 4px;
}

QScrollBar#VerticalScrollBar::add-line, QScrollBar#VerticalScrollBar::sub-line,
QScrollBar#HorizontalScrollBar::add-line, QScrollBar#HorizontalScrollBar::sub-line {
    width: 0px;
    height: 0px;
}

QWidget#ItemOperationWidget {
    background: transparent;
}

QWidget#ItemOperationWidget QToolButton {
    border: none;
    background: transparent;
    min-width: 20px;
}

QFrame#CDrawerBox {
    background-color: #LoginBack;
}

QToolButton#DrawerBoxItem {
    color: #ButtonText;
    font-weight: bold;
}

QToolButton#DeviceTreeTitleButton {
    color: #ButtonText;
    background-color: #ButtonBack;
    border: none;
    text-align: left;
}

QToolButton#DeviceTreeTitleButton:checked {
    background-color: #ButtonPressed;
}

QProgressBar {
    color: #ButtonText;
    background-color: #FieldBack;
    border: 1px solid #Border;
    border-radius: 3px;
    text-align: center;
}

QProgressBar::chunk {
    background-color: #AccentColor;
}

QMenu {
    color: #WidgetText;
    background-color: #FieldBack;
    border: 1px solid #Border;
    padding: 2px;
}

QMenu::item {
    padding: 4px 24px 4px 24px;
}

QMenu::item:selected {
    color: #ButtonText;
    background-color: #SelectionBack;
}

QMenu::item:disabled {
    color: #DisabledText;
}

QMenu::separator {
    height: 1px;
    background: #Border;
    margin: 3px 6px;
}

/* The PTZ direction pad: eight ring sectors and the centre disc. Every
   sector is a full-size button masked to its shape, so one conical gradient
   with hard stops shades neighbouring sectors apart. */
QToolButton#PtzButtons {
    background: qconicalgradient(cx:0.489, cy:0.505, angle:0,
        stop:0 #ButtonBack,
        stop:0.0625 #ButtonBack,
        stop:0.0626 #ButtonHover,
        stop:0.1875 #ButtonHover,
        stop:0.1876 #ButtonBack,
        stop:0.3125 #ButtonBack,
        stop:0.3126 #ButtonHover,
        stop:0.4375 #ButtonHover,
        stop:0.4376 #ButtonBack,
        stop:0.5625 #ButtonBack,
        stop:0.5626 #ButtonHover,
        stop:0.6875 #ButtonHover,
        stop:0.6876 #ButtonBack,
        stop:0.8125 #ButtonBack,
        stop:0.8126 #ButtonHover,
        stop:0.9375 #ButtonHover,
        stop:0.9376 #ButtonBack,
        stop:1 #ButtonBack);
    border: none;
}

QToolButton#PtzButtons:hover {
    background: #SelectionBack;
}

QToolButton#PtzButtons:pressed {
    background: #AccentColor;
}

QToolButton#PtzButtons:disabled {
    background: #ButtonPressed;
}

QToolTip {
    color: #FieldText;
    background-color: #FieldBack;
    border: 1px solid #Border;
}

QDialog#WizardDlg {
    background-color: #WizardBack;
    border: 1px solid #Border;
}

/* Login dialog and main window */
QDialog#LoginDlg {
    background-color: #LoginBack;
}

QWidget#MainWindow {
    background-color: #MainBack;
}

QToolButton#MainTapButton {
    color: #ButtonText;
    background: transparent;
    border: none;
    padding-top: 4px;
}

QToolButton#MainTapButton:checked {
    background-color: #MainBack;
    border-top: 2px solid #VideoWidgetSelected;
}

QGroupBox#ButtonPanelGroup {
    color: #StaticText;
    border: 1px solid #Border;
    margin-top: 14px;
    font-size: 11pt;
}

QGroupBox#ButtonPanelGroup::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 4px;
}

/* Tour page: the miniature paints its own layout under a see-through button. */
QToolButton#TourNodeWnd {
    background: transparent;
    border: 1px solid #Border;
}

QToolButton#TourNodeWnd:hover {
    border-color: #AccentColor;
}

QToolButton#AddTourNodeButton {
    background: transparent;
    border: 2px dashed #Border;
    image: url(@skinpath/buttons/AddTourNode.png);
}

QToolButton#AddTourNodeButton:hover {
    border-color: #AccentColor;
}

QToolButton#TabCloseButton {
    background: transparent;
    border: none;
    image: url(@skinpath/icons/delete.png);
}
