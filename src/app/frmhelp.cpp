/*
 * Builds the help dialog and the topic texts it shows. Each main-window tab maps to a title and a
 * body, and the body is assembled from paragraphs with chosen separators; one shared footer sits
 * under every topic. The constructor creates three word-wrapped labels and an Exit button. It then
 * sizes them by measuring every topic's text in the current font, so the fixed window fits the
 * longest topic on every tab. Each showEvent reads the tab control's current index and fills the
 * labels with that tab's topic. Exit only hides the dialog rather than closing it.
 */
#include "app/frmhelp.h"

#include "ui/controls.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>
#include <initializer_list>

namespace {

// How a paragraph joins the one before it.
enum class Join { First, NewLine, BlankLine, Directly };

// One piece of a topic body: the separator to put before it and its text. First and Directly add
// nothing, so a Directly paragraph relies on the previous text ending in a space.
struct Paragraph {
    Join join;
    // Converted with fromUtf8, so non-ASCII characters in the literals come through intact.
    const char *text; // UTF-8
};

// Concatenates the paragraphs in order, putting each one's separator before its text. For example,
// {First "A"}, {NewLine "B"}, {BlankLine "C"} gives "A\nB\n\nC". An empty list gives an empty
// string. A First later in the list simply joins directly, since nothing checks its position.
QString joined(std::initializer_list<Paragraph> paragraphs)
{
    QString body;
    for (const Paragraph &p : paragraphs) {
        switch (p.join) {
        case Join::First:
        case Join::Directly: break;
        // A label breaks its lines at "\n".
        case Join::NewLine: body += QLatin1Char('\n'); break;
        // Two newlines leave one empty line between paragraphs in the word-wrapped label.
        case Join::BlankLine: body += QStringLiteral("\n\n"); break;
        }
        body += QString::fromUtf8(p.text);
    }
    return body;
}

// Also the fallback topic, for InvisibleStorage and for an out-of-range tab index.
HelpTopic networkTopic()
{
    // The first element becomes the title shown in lblHelp1, and the joined paragraphs become the
    // body in lblHelp2.
    return {QStringLiteral("Norvanta TCP Config can be used to set the following Network Settings in a connected "
                           "Norvanta VKD."),
            joined({
                {Join::First, "DCHP on/off.  If DCHP is disabled then the fixed IP Settings will be used."},
                {Join::NewLine, "The fixed IP settings will also be used if DHCP is enabled, but no server is "
                                "available."},
                {Join::BlankLine, "NetBIOS name. This will be displayed in the Norvanta discovery program."},
                {Join::BlankLine, "Unit Location and Unit Name. These will be displayed in the Web Browser "
                                  "Interface"},
                {Join::NewLine, "and Norvanta Windows\u00AE Software."},
                {Join::BlankLine, "TCP Control Settings. This needs to be enabled to use this program."},
                {Join::NewLine, "If you disable it then you will need to use the Norvanta Windows\u00AE Software"},
                {Join::NewLine, "connected to the serial port of the Norvanta VKD to enable it."},
                {Join::BlankLine, "Security Settings. 3 levels of security are available in the Web Browser "
                                  "Interface."},
                {Join::NewLine, "View: Will allow a user to open the Web Browser Interface."},
                {Join::NewLine, "Control: Will allow a user to control the Web Browser Interface."},
                {Join::NewLine, "Admin: Will allow a user to change settings in the Web Browser Interface."},
                {Join::NewLine, "If an admin username and password is set, it will also require you to log in to "
                                "this program before you can make any changes."},
                {Join::NewLine, "PLEASE NOTE: The security settings are not currently implemented in the Web "
                                "Browser Interface, but the admin login to this program is."},
                {Join::BlankLine, "Time Server Settings. Connection to a timeserver is not currently supported."},
                {Join::BlankLine, "OLED Timeout. The OLED timeout delay can be set to a value between 10 and 2540 "
                                  "seconds. Any number entered will be rounded up to the nearest 10 seconds."},
                {Join::NewLine, "A value of 0 (zero) will disable the timeout. This is not advised as it will "
                                "reduce the life of the display."},
            })};
}

HelpTopic channelNamesTopic()
{
    return {QStringLiteral("Norvanta TCP Config can be used to set the Channel Names in a connected Norvanta VKD."),
            joined({
                {Join::First, "Channel Names are displayed on the front panel OLED screen and in the Web Browser "
                              "Interface."},
                {Join::BlankLine, "Input Names. For a changeover VKD, names of the Main and Backup supplies."},
                {Join::NewLine, "For a single inlet VKD, obviously only the 'Main Supply' name will be used."},
                {Join::BlankLine, "Output Names. Can be set to display the name of the equipment plugged into the "
                                  "relevant outlet."},
            })};
}

HelpTopic macroTriggersTopic()
{
    return {QStringLiteral("Norvanta TCP Config can be used to set the Macro Trigger Names in a connected Norvanta "
                           "VKD."),
            joined({
                {Join::First, "Each Norvanta VKD incorporates a comprehensive macro programming language for "
                              "sophisticated sequence setup."},
                {Join::BlankLine, "Macro Triggers are used to jump to specific memory addresses in an Norvanta VKD "
                                  "macro program. They can be set to allow users to fire specific sequences without "
                                  "giving them access to the macro program itself."},
                {Join::BlankLine, "Macro Name should be a descriptive name for the macro."},
                {Join::BlankLine, "Address is the memory location in the macro program for that specific trigger."},
                {Join::BlankLine, "The check box allows the administrator to set whether that macro trigger is "
                                  "available to the user."},
            })};
}

HelpTopic sensorNamesTopic()
{
    return {QStringLiteral("Norvanta TCP Config can be used to set the Sensor Names in a connected Norvanta VKD."),
            joined({
                {Join::First, "Each Norvanta VKD can have up to 16 1-Wire(TM) sensors to measure environmental "
                              "parameters such as temperature and humidity, GPIO channels, light detection and "
                              "more."},
                {Join::BlankLine, "Sensor Name should be a descriptive name for the sensor."},
                {Join::BlankLine, "Sensor names are only displayed in the web browser interface if the first sensor "
                                  "plugged in is not a temperature and humidity module, or if there is more than one "
                                  "sensor."},
                {Join::BlankLine, "When a new sensor is added to the unit, it will automatically be added to the "
                                  "sensors visible on the front panel OLED dispay."},
                {Join::BlankLine, "A full explanation of how the 1-Wire system is configured is too complicated to "
                                  "go into here. Please see the 1-Wire Configuration Manual available from the "
                                  "Norvanta Limited website."},
            })};
}

HelpTopic firmwareTopic()
{
    return {QStringLiteral("Norvanta TCP Config can display the firmware levels fitted in a connected Norvanta VKD."),
            joined({
                {Join::First, "Each Norvanta VKD is fitted with 2 processors, (Relay and Display). The firmware "
                              "level currently fitted to the unit is displayed on this page, along with the latest "
                              "release version available for download from the Norvanta Limited web site."},
                {Join::BlankLine, "Also displayed are the unit type and serial number of the connected unit."},
                {Join::BlankLine, "At this time, firmware updates can only be performed using Norvanta software "
                                  "connected to the unit directly using a special serial cable as detailed in the "
                                  "Technical Manual."},
            })};
}

// Every paragraph here ends with a blank, so those joined directly still
// read as separate sentences.
HelpTopic changeoverTopic()
{
    // Directly-joined paragraphs continue on the same line, so the label wraps them as one block.
    return {QStringLiteral("Norvanta TCP Config can be used to set the Changover Parameters in a connected Norvanta "
                           "VKD."),
            joined({
                {Join::First, "Changing these parameters should only be done once you fully understand the "
                              "implications of what you are doing! If you need any help, please contact the "
                              "Technical Department at Norvanta Limited. "},
                {Join::BlankLine, "An Norvanta VKD samples the incoming mains at 5000Hz and measures the number of "
                                  "samples that the mains voltage is below a threshold. In the 'Off Time Main' and "
                                  "'Off Time Backup' frames, you will see the number of samples displayed that are "
                                  "specific to your mains supplies. "},
                {Join::Directly, "You can tailor the speed of mains loss detection by setting the relevant number to "
                                 "a few samples above the measured reading. "},
                {Join::BlankLine, "Once the Main Supply has been lost and then returns, Norvanta measures the "
                                  "relative phase of the two supplies and switches back to the main supply once the "
                                  "two supplies are within a window (default value 2, approximately 20 degrees). "},
                {Join::Directly, "The relative phase of the two supplies is shown in the Phase frame. The lower of "
                                 "A/B and B/A is the value used. You can open the window to change back with "
                                 "supplies that are slow to resync or are synchronous but are permanently offset by "
                                 "an amount outside the standard window. "},
                {Join::BlankLine, "By default an Norvanta VKD will wait for 10 seconds after the main supply "
                                  "reappears before then changing back. This time period can be altered in the "
                                  "'Change Back' frame. "},
                {Join::Directly, "The measured number displayed in the 'Change Back' frame is the number of 10 "
                                 "second periods since the supplies were last outside their change back phase "
                                 "window. "},
                {Join::Directly, "Setting the value to 255 means that the Norvanta VKD will not change back to the "
                                 "main supply unless the backup supply disappears. "},
                {Join::BlankLine, "The 'Default Alarm' frame allows you to set the type of alarm used by default. 0 "
                                  "= None, 1 = Flash LEDS only, 2 = Beep only and 3 = Flash and Beep. "},
                {Join::Directly, "The default value is now set to Zero as the alarm type can be set using the macro "
                                 "program, but the ability to set it here is left in for compatibility with older "
                                 "versions of firmware. "},
                {Join::BlankLine, "In all cases, changing the Live settings will have an immediate effect. Changing "
                                  "the Startup settings will affect the unit when it is next powered. You can for "
                                  "instance force a changeover to occur by setting the Live 'Off Time Main' value "
                                  "to a setting that is lower than the measured value. The VKD will think that the "
                                  "main supply has disappeared even though it is still present. "},
            })};
}

// Designed places, in twips.
constexpr int kClientWidth = 10140;
// placeControls adds the total growth of the labels and the button to this height.
constexpr int kClientHeight = 8040;
constexpr int kLabelLeft = 240;
constexpr int kLabelWidth = 9612;
// The title spans 240 to 612 twips.
constexpr int kTitleTop = 240;
constexpr int kTitleHeight = 372;
// The body spans 840 to 6252 twips, leaving 108 twips before the footer.
constexpr int kBodyTop = 840;
constexpr int kBodyHeight = 5412;
// The footer spans 6360 to 7452 twips, 108 twips above the button top at 7560.
constexpr int kFooterTop = 6360;
constexpr int kFooterHeight = 1092;
constexpr int kButtonLeft = 6360;
constexpr int kButtonTop = 7560;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;

// Integer division truncates. At 15 twips per pixel, 9612 twips gives 640 pixels (640.8 rounded
// down). All geometry in placeControls passes through this.
constexpr int px(int twips)
{
    return twips / frmHelp::kTwipsPerPixel;
}

} // namespace

// Every case returns except InvisibleStorage, so only that tab, or a Tab value outside the enum,
// reaches the final return.
HelpTopic helpTopicForTab(Tab tab)
{
    switch (tab) {
    case Tab::NetworkSettings:
    case Tab::TcpPortPrivileges:
    case Tab::WebBrowserSecurity: return networkTopic();
    case Tab::ChannelNames: return channelNamesTopic();
    case Tab::MacroTriggers: return macroTriggersTopic();
    case Tab::OneWireSettings: return sensorNamesTopic();
    case Tab::ChangeoverOptions: return changeoverTopic();
    case Tab::FirmwareVersions: return firmwareTopic();
    // An empty page: the topic of the start page.
    case Tab::InvisibleStorage: break;
    }
    return networkTopic();
}

// placeControls measures this once, and Form_Activate sets it again on every show.
QString helpFooter()
{
    return QStringLiteral("If any of the editable names are changed in this program and then written to the VKD, you "
                          "must reset the Ethernet processor by clicking on the Reset Ethernet Processor button or by "
                          "pressing the Reset Ethernet button on the front panel (Unit > Reset Ethernet) before the "
                          "new names will be displayed, either on the OLED or in the Web Browser Interface.");
}

// The controls exist and the footer is bold before placeControls measures text. Form_Load runs
// after it, so the centring uses the final fixed size.
frmHelp::frmHelp(QTabWidget *tabs, QWidget *parent) : QDialog(parent), m_tabs(tabs)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Norvanta TCP Config Help"));

    // These captions never show: placeControls overwrites them while measuring, and Form_Activate
    // sets the real text on each show.
    lblHelp1 = makeNamed<QLabel>(QStringLiteral("lblHelp1"), QStringLiteral("Label help 1"), this);
    lblHelp2 = makeNamed<QLabel>(QStringLiteral("lblHelp2"), QStringLiteral("Label Help 2"), this);
    lblHelp3 = makeNamed<QLabel>(QStringLiteral("lblHelp3"), QStringLiteral("Label help 3"), this);
    // Word wrap lets long text break at the fixed label width measured in placeControls. Top
    // alignment keeps short text at the top of a taller label.
    for (QLabel *label : {lblHelp1, lblHelp2, lblHelp3}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QFont bold = lblHelp3->font();
    bold.setBold(true);
    lblHelp3->setFont(bold);
    OKButton = makeNamed<QPushButton>(QStringLiteral("OKButton"), QStringLiteral("Exit"), this);
    // As the default button, Enter triggers Exit, which only hides the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &frmHelp::OKButton_Click);

    placeControls();
    Form_Load();
}

void frmHelp::placeControls()
{
    const int width = px(kLabelWidth);
    // Each label keeps its designed height unless the longest of its texts
    // needs more in this font (plus `spare` below it); what lies below then
    // moves down.
    const auto heightFor = [width](QLabel *label, const QStringList &texts, int designed, int spare = 0) {
        int height = px(designed);
        for (const QString &text : texts) {
            label->setText(text);
            height = std::max(height, label->heightForWidth(width) + spare);
        }
        return height;
    };
    QStringList titles;
    QStringList bodies;
    // Measures every tab's topic, including the repeated network topic, so the layout fits
    // whichever tab is current when the dialog shows.
    for (int tab = 0; tab < kTabCount; ++tab) {
        const HelpTopic topic = helpTopicForTab(Tab(tab));
        titles.append(topic.title);
        bodies.append(topic.body);
    }
    const int titleHeight = heightFor(lblHelp1, titles, kTitleHeight);
    // A blank line keeps the longest body apart from the footer.
    const int bodyHeight = heightFor(lblHelp2, bodies, kBodyHeight, lblHelp2->fontMetrics().lineSpacing());
    const int footerHeight = heightFor(lblHelp3, {helpFooter()}, kFooterHeight);

    // shift holds how far each later control moves down, and it is never negative. Example: a
    // title needing 30 pixels instead of px(372) = 24 gives a shift of 6, so the body starts at
    // px(840) + 6 = 62.
    int shift = titleHeight - px(kTitleHeight);
    lblHelp1->setGeometry(px(kLabelLeft), px(kTitleTop), width, titleHeight);
    lblHelp2->setGeometry(px(kLabelLeft), px(kBodyTop) + shift, width, bodyHeight);
    // The body's growth adds to the title's, so the footer moves down by both.
    shift += bodyHeight - px(kBodyHeight);
    lblHelp3->setGeometry(px(kLabelLeft), px(kFooterTop) + shift, width, footerHeight);
    shift += footerHeight - px(kFooterHeight);
    // The button is never shorter than its size hint, and any extra height also moves the bottom
    // edge.
    const int buttonHeight = std::max(px(kButtonHeight), OKButton->sizeHint().height());
    OKButton->setGeometry(px(kButtonLeft), px(kButtonTop) + shift, px(kButtonWidth), buttonHeight);
    shift += buttonHeight - px(kButtonHeight);
    // With no growth, the client height stays px(8040) = 536 pixels.
    setFixedSize(px(kClientWidth), px(kClientHeight) + shift);
}

void frmHelp::Form_Load()
{
    // Centres the dialog on the parent's screen, or on the primary screen when there is no parent.
    // With no screen at all, it stays put. This runs only from the constructor, so later shows
    // keep wherever the dialog was left.
    const QWidget *owner = parentWidget();
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // Example: a 1920-wide available area and a 676-wide window give a left edge of (1920 - 676) /
    // 2 = 622.
    move(avail.left() + (avail.width() - width()) / 2, avail.top() + (avail.height() - height()) / 2);
}

void frmHelp::Form_Activate()
{
    // A destroyed tab control leaves the QPointer null and gives -1. That, like any index outside
    // 0..kTabCount-1, falls back to the network topic.
    HelpTab = m_tabs ? m_tabs->currentIndex() : -1;
    const HelpTopic topic =
        helpTopicForTab(HelpTab >= 0 && HelpTab < kTabCount ? Tab(HelpTab) : Tab::NetworkSettings);
    // The public fields hold the text last shown, and the labels are set from them.
    HelpTitle = topic.title;
    HelpBody = topic.body;
    HelpFooter = helpFooter();
    lblHelp1->setText(HelpTitle);
    lblHelp2->setText(HelpBody);
    lblHelp3->setText(HelpFooter);
}

void frmHelp::OKButton_Click()
{
    hide();
}

void frmHelp::showEvent(QShowEvent *event)
{
    // The texts are set before the base showEvent, so the dialog never appears with the previous
    // topic.
    Form_Activate();
    QDialog::showEvent(event);
}
