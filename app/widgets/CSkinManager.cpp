#include "CSkinManager.h"

#include "AppPaths.h"
#include "CMainIni.h"
#include "SafePath.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <tinyxml2.h>

namespace {

struct RoleName
{
    int role;
    const char *name;
};

// Load order matters: a role whose text is missing or unreadable takes the
// colour of the role loaded just before it.
constexpr RoleName kRoles[] = {
    {0, "#StaticText"},
    {2, "#ButtonText"},
    {9, "#TitleBackBegin"},
    {10, "#TitleBackEnd"},
    {11, "#MainTitleBackBegin"},
    {12, "#MainTitleBackEnd"},
    {22, "#LoginBack"},
    {23, "#VideoWidgetSelected"},
    {24, "#VideoWidgetUnSelected"},
    {3, "#Border"},
    {4, "#DarkBorder"},
    {5, "#TitleTextColor"},
    {15, "#RecordMannal"},
    {16, "#RecordRegular"},
    {17, "#RecordMotion"},
    {18, "#RecordIOAlarm"},
    {19, "#LoginTitleBackBegin"},
    {20, "#LoginTitleBackEnd"},
    {21, "#LoginTitlePartBack"},
    {14, "#RecordPanWeekDaytTimeBack"},
    {25, "#WizardBack"},
    {26, "#MainBack"},
    {27, "#BoxDialogTitleBackBegin"},
    {28, "#BoxDialogTitleBackEnd"},
    {29, "#BoxDialogTitlePartBack"},
    {30, "#BoxDialogBack"},
    {31, "#BoxDialogTitleText"},
    {32, "#MessageBoxBack"},
    {33, "#TVWallSceneBack"},
    {13, "#PlayBackTimeBack"},
    {34, "#MotionDetectAreaBack"},
    {35, "#FancyMessageBoxTitleTextColor"},
    {36, "#FancyMessageBoxTitleBackBegin"},
    {37, "#FancyMessageBoxTitleBackEnd"},
};

QString g_skinPath;
QMap<QString, QString> g_names;
QMap<int, QColor> g_roles;

// A colour of the name table (any colour text Qt reads, or the skin's rgb()
// form), else the colour of a role.
QColor namedColor(const char *name, int fallbackRole)
{
    const QString text = g_names.value(QLatin1String(name)).trimmed();
    QColor c(text);
    if (!c.isValid())
        CSkinManager::parseColor(text, c);
    return c.isValid() ? c : CSkinManager::getColor(fallbackRole);
}

const tinyxml2::XMLElement *colorElement(const tinyxml2::XMLElement *root)
{
    if (const auto *c = root->FirstChildElement("Color"))
        return c;
    return root->NextSiblingElement("Color");
}

} // namespace

void CSkinManager::loadSkin()
{
    // The theme comes from a settings file anyone may edit: it names one
    // folder inside the skin folder, never a path leading out of it.
    g_skinPath = AppPaths::appDir() + "/skin/" + SafePath::component(CMainIni::getTheme());

    tinyxml2::XMLDocument doc;
    const QByteArray file = (g_skinPath + "/skin.xml").toLocal8Bit();
    if (doc.LoadFile(file.constData()) != tinyxml2::XML_SUCCESS)
        return;
    const tinyxml2::XMLElement *root = doc.FirstChildElement();
    if (!root)
        return;
    const tinyxml2::XMLElement *colors = colorElement(root);
    if (!colors)
        return;

    for (const auto *e = colors->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char *name = e->Attribute("name");
        const char *value = e->Attribute("value");
        // An empty name would match between every character of the sheet.
        if (!name || !value || !*name)
            continue;
        g_names.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }

    QColor working;
    for (const RoleName &r : kRoles) {
        parseColor(g_names.value(QLatin1String(r.name)), working);
        g_roles.insert(r.role, working);
    }
}

// The test programs' start of each test calls this where the program has the
// skin: a load keeps the names of earlier loads, which a new process has not
// seen (the declaration is theirs, so that programs without a skin link).
void ForgetSkin()
{
    g_skinPath.clear();
    g_names.clear();
    g_roles.clear();
}

QColor CSkinManager::getColor(int role)
{
    const QColor c = g_roles.value(role);
    return c.isValid() ? c : QColor(Qt::darkBlue);
}

void CSkinManager::applySkinToStyleSheet(QString &styleSheet)
{
    // One pass over the sheet: at each place the first name in name order
    // that stands there is replaced, and the inserted text is never scanned
    // again. Replacing name after name over the whole sheet would rescan the
    // values, so a value holding the next name multiplies the sheet per level.
    static const QString skinPathWord = QStringLiteral("@skinpath");
    QString firstChars;
    for (auto it = g_names.cbegin(); it != g_names.cend(); ++it)
        if (!firstChars.contains(it.key().front()))
            firstChars.append(it.key().front());
    if (!firstChars.contains(skinPathWord.front()))
        firstChars.append(skinPathWord.front());

    QString out;
    out.reserve(styleSheet.size());
    const QStringView sheet(styleSheet);
    qsizetype at = 0;
    while (at < sheet.size()) {
        const QStringView rest = sheet.mid(at);
        qsizetype used = 0;
        if (firstChars.contains(rest.front())) {
            for (auto it = g_names.cbegin(); it != g_names.cend() && !used; ++it) {
                if (rest.startsWith(it.key())) {
                    out += it.value();
                    used = it.key().size();
                }
            }
            if (!used && rest.startsWith(skinPathWord)) {
                out += g_skinPath;
                used = skinPathWord.size();
            }
        }
        if (!used) {
            out += rest.front();
            used = 1;
        }
        at += used;
    }
    styleSheet = out;
}

void CSkinManager::parseColor(const QString &text, QColor &color)
{
    if (text.isEmpty())
        return;
    const QString t = text.trimmed();
    if (t.startsWith('#') && t.size() == 7) {
        auto pair = [&](int at) { return t.mid(at, 2).toInt(nullptr, 16); };
        color = QColor(pair(1), pair(3), pair(5), 255);
        return;
    }
    if (t.left(3).compare(QLatin1String("rgb"), Qt::CaseInsensitive) != 0)
        return;
    QString rest = t;
    rest.remove('(').remove(')');
    const QStringList parts = rest.mid(3).split(',', Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return;
    const uint r = parts[0].trimmed().toUInt();
    const uint g = parts[1].trimmed().toUInt();
    const uint b = parts[2].trimmed().toUInt();
    if (r > 255 || g > 255 || b > 255) {
        color = QColor();
        return;
    }
    color = QColor(int(r), int(g), int(b), 255);
}

QString CSkinManager::skinPath()
{
    return g_skinPath;
}

QColor CSkinManager::titleTextColor()
{
    return getColor(5);
}

QString CSkinManager::loadStyleSheet()
{
    QFile f(g_skinPath + "/style.ss");
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString sheet = QString::fromLatin1(f.readAll());
    applySkinToStyleSheet(sheet);
    return sheet;
}

QPalette CSkinManager::palette()
{
    const QColor window = namedColor("#MainBack", 26);
    const QColor windowText = namedColor("#WidgetText", 0);
    const QColor base = namedColor("#FieldBack", 32);
    const QColor text = namedColor("#FieldText", 0);
    const QColor button = namedColor("#ButtonBack", 30);
    const QColor buttonText = namedColor("#ButtonText", 2);
    const QColor disabled = namedColor("#DisabledText", 3);
    const QColor accent = namedColor("#AccentColor", 23);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, windowText);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, namedColor("#LoginBack", 22));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, buttonText);
    p.setColor(QPalette::BrightText, accent);
    p.setColor(QPalette::Highlight, namedColor("#SelectionBack", 23));
    p.setColor(QPalette::HighlightedText, buttonText);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, accent);
    p.setColor(QPalette::Light, button.lighter(140));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, namedColor("#Border", 3));
    p.setColor(QPalette::Dark, namedColor("#DarkBorder", 4));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

void CSkinManager::applyToApplication()
{
    QApplication::setPalette(palette());
    qApp->setStyleSheet(loadStyleSheet());
}
