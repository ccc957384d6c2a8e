#include "HelpDialog.h"

#include "settings/DebugLog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSysInfo>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#ifndef OSTRANE_BUILD_EPOCH
#define OSTRANE_BUILD_EPOCH 0
#endif

namespace {

QString trHelp(const char *text) { return QCoreApplication::translate("HelpDialog", text); }

QString richHeader(const char *bodyStyle)
{
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
               "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html><head><meta "
               "name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" /><style "
               "type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head><body "
               "style=\"%1\">")
        .arg(QLatin1String(bodyStyle));
}

QString paragraph(const QString &content)
{
    return QStringLiteral("<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
                          "margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><span "
                          "style=\" font-family:'MS Shell Dlg 2';\">%1</span></p>\n")
        .arg(content);
}

QString blankParagraph()
{
    return QStringLiteral("<p style=\"-qt-paragraph-type:empty; margin-top:0px; "
                          "margin-bottom:0px; margin-left:0px; margin-right:0px; "
                          "-qt-block-indent:0; text-indent:0px;\"><br /></p>\n");
}

QString heading(const QString &text, const char *size = nullptr)
{
    return paragraph(QStringLiteral("<span style=\"%1 font-weight:700; "
                                    "text-decoration: underline;\">%2</span>")
                         .arg(size ? QLatin1String(size) : QLatin1String(""), text));
}

struct Gesture {
    const char *label; // null: a continuation line
    const char *text;
    bool groupEnd;
};

// Texts as they stand in the rich text, entities included.
const Gesture kMouse[] = {
    { "- Selection:", "Left click, or band-box", false },
    { nullptr, "Shift + click adds to the current selection", false },
    { nullptr, "Ctrl + click removes from the current selection", true },
    { "- Drag:", "Left-click &amp; hold on an object, drag it", true },
    { "- Drag mods:", "When dragging, Shift will keep the drag vertical, horizontal, or 45 degrees",
      false },
    { nullptr, "When dragging, Ctrl means &quot;don't grid / object snap&quot;", false },
    { nullptr, "When sizing, Shift disables aspect ratio locking", false },
    { nullptr, "When sizing, Control means &quot;resize from center&quot;", true },
    { "- Zoom:", "Mouse wheel (zooms relative to the cursor)", true },
    { "- View drag:", "Middle-mouse click and drag", true },
};

const Gesture kKeyboard[] = {
    { "- Esc", "Switch back to the selection tool, or end the current line drawing", true },
    { "- View drag:", "Hold space-bar + left-click &amp; drag", false },
    { nullptr, "(useful for Mac, or users without a mouse wheel)", true },
    { "- Undo:", "Ctrl + Z", false },
    { "- Redo:", "Ctrl + Shift + Z", true },
    { "- Delete:", "Backspace or Delete keys", true },
    { "- Zoom out:", "Ctrl + Minus key", false },
    { "- Zoom in:", "Ctrl + Equals key (plus key)", true },
    { "- Move:", "Arrow keys move the current selection", false },
    { nullptr, "Shift + arrow moves in large steps", false },
    { nullptr, "Ctrl + arrow moves in small steps", true },
    { "- Align:", "Alt + Arrow is &quot;arrange along that edge&quot; (top, left, etc..)", true },
    { "- Mirror:", "Ctrl + Shift + H is horizontal mirror", false },
    { nullptr, "Ctrl + Shift + V is vertical mirror", true },
};

template<size_t N> QString gestureLines(const Gesture (&gestures)[N])
{
    QString html;
    for (const Gesture &gesture : gestures) {
        const QString label = gesture.label ? trHelp(gesture.label) : QString();
        html += paragraph(label + QLatin1Char('\t') + trHelp(gesture.text));
        if (gesture.groupEnd)
            html += blankParagraph();
    }
    return html;
}

QString gesturesHtml()
{
    QString html = richHeader(" font-family:'Segoe UI'; font-size:9pt; font-weight:400; "
                              "font-style:normal;");
    html += heading(trHelp("Hotkeys and Gestures:"), "font-size:10pt;");
    html += blankParagraph();
    html += heading(trHelp("Mouse"));
    html += gestureLines(kMouse);
    html += heading(trHelp("Keyboard"));
    html += gestureLines(kKeyboard);
    html += paragraph(QStringLiteral("<span style=\" font-weight:700;\">%1</span>%2")
                          .arg(trHelp("Note: "),
                               trHelp("if the edit window has the keyboard focus, the keys L, R, "
                                      "T, B will align left, right, top, and bottom, C aligns "
                                      "vertical centers, E aligns horizontal centers, P moves the "
                                      "selection to page center, and H and V are horizontal and "
                                      "vertical flip.")));
    html += blankParagraph();
    html += paragraph(trHelp("Imported graphics are placed in the center of the view by default, "
                             "or if dragged into view, wherever they are dropped."));
    html += paragraph(trHelp("Hold shift when importing to place them according to their original "
                             "file."));
    html += paragraph(
        trHelp("Hold ctrl when importing to use arc-fit simplification on the importing file."));
    html += blankParagraph();
    html += paragraph(trHelp("Hold ctrl when clicking the &quot;Offset&quot; tool button to use "
                             "the last known settings and skip the interactive dialog."));
    return html + QStringLiteral("</body></html>");
}

QString usageHtml()
{
    const char *paragraphs[] = {
        "If you've never run Corvane, the first thing you need to do is set up a device type in "
        "the devices box (we'll take you there next).  If you have more than one type of device, "
        "you can add more than one and choose a default. Many features of Corvane are modified "
        "depending on the device you have selected, so this is a necessary first step.",
        "If you need to reset your device connection, simply open the devices menu, and select "
        "OK.  Corvane does a full disconnect / reconnect cycle when you click ok in the devices "
        "menu.",
        "If you don't know what a button / option does, hover the mouse over it.  Tooltip help is "
        "almost always added to things to explain them better.",
        "Most feature hotkeys can be found next to the action in the menus.  Nearly everything is "
        "added to both menus and toolbars to make it easier to use, but also to make the hotkeys "
        "for things visible.",
        "The toolbars and windows can all be dragged around if you don't like the layout.  "
        "Whatever you end up with is saved when you quit.",
    };
    QString html = richHeader(" font-family:'Segoe UI'; font-size:9pt; font-weight:400; "
                              "font-style:normal;");
    html += heading(trHelp("General Usage Notes"));
    for (const char *text : paragraphs) {
        html += blankParagraph();
        html += paragraph(trHelp(text));
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace

void Ui_HelpDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("HelpDialog"));
    dialog->resize(700, 674);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(3, 3, 3, 3);
    tabWidget = new QTabWidget(dialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    auto page = [this](const char *pageName, const char *layoutName, int spacing,
                       const char *browserName, QTextBrowser *&browser) {
        auto *widget = new QWidget();
        widget->setObjectName(QString::fromLatin1(pageName));
        auto *layout = new QVBoxLayout(widget);
        layout->setObjectName(QString::fromLatin1(layoutName));
        if (spacing >= 0)
            layout->setSpacing(spacing);
        layout->setContentsMargins(4, 4, 4, 4);
        browser = new QTextBrowser(widget);
        browser->setObjectName(QString::fromLatin1(browserName));
        browser->setFrameShape(QFrame::NoFrame);
        layout->addWidget(browser);
        tabWidget->addTab(widget, QString());
        return widget;
    };
    tb_Hotkeys = page("tb_Hotkeys", "verticalLayout_2", 1, "textBrowser_1", textBrowser_1);
    tb_Notes = page("tb_Notes", "verticalLayout_4", 6, "textBrowser_2", textBrowser_2);
    tb_About = page("tb_About", "verticalLayout_3", -1, "textBrowser_3", textBrowser_3);
    verticalLayout->addWidget(tabWidget);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    tabWidget->setCurrentIndex(1);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_HelpDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(trHelp("Help and Notes"));
    textBrowser_1->setHtml(gesturesHtml());
    tabWidget->setTabText(tabWidget->indexOf(tb_Hotkeys), trHelp("Hotkeys"));
    textBrowser_2->setHtml(usageHtml());
    tabWidget->setTabText(tabWidget->indexOf(tb_Notes), trHelp("Usage"));
    textBrowser_3->setHtml(QStringLiteral("<p>About</p>"));
    tabWidget->setTabText(tabWidget->indexOf(tb_About), trHelp("About"));
}

const QList<HelpDialog::Notice> &HelpDialog::Notices()
{
    // The components this build links or ships, each with its licence page
    // (cmake/Licenses.cmake writes them). The nesting engine and the
    // pictures are our own work and carry no notice.
    static const QList<Notice> notices {
        { "Qt", "https://www.qt.io/",
          "Copyright (C) The Qt Company Ltd and other contributors, licensed under the LGPL 3",
          "Qt_License.html" },
        { "OpenCV", "https://opencv.org/",
          "Copyright (C) Intel Corporation, all rights reserved, and the OpenCV "
          "contributors, licensed under the Apache License 2.0",
          "OpenCV_License.html" },
        { "zstd", "https://facebook.github.io/zstd/",
          "Copyright (c) Meta Platforms, Inc. and affiliates. All rights reserved. Licensed under "
          "the BSD licence",
          "zstd_License.html" },
        { "liblouis", "https://liblouis.io/",
          "Copyright (C) the liblouis authors, licensed under the LGPL 2.1 or later",
          "liblouis_License.html" },
        { "Clipper", "https://sourceforge.net/projects/polyclipping/",
          "Copyright (c) Angus Johnson, licensed under the Boost Software License 1.0",
          "Clipper_License.html" },
        { "libzip", "https://libzip.org/", "Copyright (C) Dieter Baron and Thomas Klausner",
          "libzip_License.html" },
        { "libexif", "https://libexif.github.io/",
          "Copyright (C) the libexif authors, licensed under the LGPL 2.1 or later",
          "libexif_License.html" },
        { "zint", "https://www.zint.org.uk/", "Copyright (C) Robin Stuart and the zint authors",
          "zint_License.html" },
        { "zlib", "https://zlib.net/", "Copyright (C) Jean-loup Gailly and Mark Adler",
          "zlib_License.html" },
        { "QtKeychain", "https://github.com/frankosterfeld/qtkeychain",
          "Copyright (C) Frank Osterfeld and the QtKeychain authors", "QtKeychain_License.html" },
        { "OpenSSL", "https://www.openssl.org/",
          "Copyright (c) The OpenSSL Project Authors, licensed under the Apache "
          "License 2.0",
          "OpenSSL_License.html" },
        { "libusb", "https://libusb.info/",
          "Copyright (C) the libusb authors, licensed under the LGPL 2.1 or later",
          "libusb_License.html" },
        { "Boost", "https://www.boost.org/",
          "Distributed under the Boost Software License, Version 1.0", "Boost_License.html" },
        { "JSON for Modern C++", "https://github.com/nlohmann/json", "Copyright (c) Niels Lohmann",
          "nlohmann_json_License.html" },
        { "DejaVu Fonts", "https://dejavu-fonts.github.io/",
          "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. DejaVu changes are in "
          "public domain. Derived from the <a href=\"https://www.gnome.org/fonts/\">Bitstream "
          "Vera</a> fonts.",
          "DejaVu_License.html" },
    };
    return notices;
}

QString HelpDialog::LicensesFolder()
{
    // The Linux install layout: licences in share/ostrane/licenses beside bin/.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/ostrane/licenses");
}

QString HelpDialog::SystemText(const QString &product, const QString &running, const QString &built)
{
    QString text = product + QStringLiteral(", ") + running;
    if (built != running)
        text += QStringLiteral(" (") + tr("app built for %1").arg(built) + QLatin1Char(')');
    return text;
}

HelpDialog::HelpDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_HelpDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->textBrowser_3->setOpenLinks(false);
    connect(ui->textBrowser_3, &QTextBrowser::anchorClicked, this,
            [](const QUrl &url) { QDesktopServices::openUrl(url); });
    UpdateText();
}

HelpDialog::~HelpDialog() { delete ui; }

void HelpDialog::ShowStartupNotes() { ui->tabWidget->setCurrentIndex(1); }

void HelpDialog::ShowAbout() { ui->tabWidget->setCurrentIndex(2); }

void HelpDialog::UpdateText()
{
    const QString buildTime = QDateTime::fromSecsSinceEpoch(qint64(OSTRANE_BUILD_EPOCH), Qt::UTC)
                                  .toString(QStringLiteral("yyyy-MM-dd @ hh:mm:ss"));
    const QString system
        = SystemText(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
                     QSysInfo::buildCpuArchitecture());

    QString notices;
    const QString licenses = LicensesFolder();
    for (const Notice &notice : Notices()) {
        notices += QStringLiteral("&#x2022; <a href=\"%1\"><b>%2</b></a> %3")
                       .arg(QLatin1String(notice.homePage), QLatin1String(notice.name),
                            QLatin1String(notice.text));
        if (notice.licenseFile && *notice.licenseFile) {
            const QUrl file = QUrl::fromLocalFile(licenses + QLatin1Char('/')
                                                  + QLatin1String(notice.licenseFile));
            notices += QStringLiteral(" (<a href=\"%1\">license</a>)").arg(file.toString());
        }
        notices += QStringLiteral("<br>");
    }

    QString about = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
        "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n<html><head><meta name=\"qrichtext\" "
        "content=\"1\" /><style type=\"text/css\">\np, li { white-space: pre-wrap; "
        "}\n</style></head><body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; "
        "font-weight:400; font-style:normal;\">\n<p style=\"-qt-paragraph-type:empty; "
        "margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px;\" align=\"left\"><br /></p><p align=\"left\" "
        "style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:10pt; "
        "font-weight:400;\">");
    about += NameVersionString;
    about += QStringLiteral("<br><br>");
    about += tr("Made by <b>the Ostrane developers</b>");
    about += QStringLiteral("<br><br>");
    about += tr("<b>Built on: </b>");
    about += buildTime;
    about += QStringLiteral(" UTC<br>");
    about += tr("<b>System: </b>");
    about += system.toHtmlEscaped();
    about += QStringLiteral("<br><br>");
    about += notices;
    about += QStringLiteral("</span></p></body></html>");
    ui->textBrowser_3->setHtml(about);

    if (lblLanguage)
        lblLanguage->setText(QCoreApplication::translate("MainWindow", "Language"));

    QString usage = ui->textBrowser_2->toHtml();
    usage.replace(QLatin1String("Corvane"), QLatin1String("Ostrane"));
    ui->textBrowser_2->setHtml(usage);
}

void HelpDialog::SetLanguageActions(const QList<QAction *> &actions)
{
    if (actions.isEmpty() || cmbLanguage)
        return;
    auto *wLanguage = new QWidget(ui->tabWidget);
    wLanguage->setObjectName(QStringLiteral("wLanguage"));
    auto *hloLanguage = new QHBoxLayout(wLanguage);
    hloLanguage->setObjectName(QStringLiteral("hloLanguage"));
    hloLanguage->setContentsMargins(0, 0, 0, 0);
    cmbLanguage = new QComboBox(wLanguage);
    cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    int current = -1;
    for (QAction *action : actions) {
        cmbLanguage->addItem(action->text(), QVariant::fromValue(action));
        if (action->isChecked())
            current = cmbLanguage->count() - 1;
    }
    cmbLanguage->setCurrentIndex(current);

    auto *icoLanguage = new QLabel(wLanguage);
    icoLanguage->setObjectName(QStringLiteral("icoLanguage"));
    const int side = cmbLanguage->sizeHint().height();
    icoLanguage->setPixmap(QIcon(QStringLiteral(":/res/icons/globe-128.vsv"))
                               .pixmap(QSize(side, side), QIcon::Normal, QIcon::Off));
    lblLanguage = new QLabel(wLanguage);
    lblLanguage->setObjectName(QStringLiteral("lblLanguage"));
    UpdateText();
    hloLanguage->addWidget(icoLanguage);
    hloLanguage->addWidget(lblLanguage);
    hloLanguage->addWidget(cmbLanguage);
    ui->tabWidget->setCornerWidget(wLanguage, Qt::TopRightCorner);

    connect(cmbLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
        auto *action = cmbLanguage->itemData(index).value<QAction *>();
        if (action && !action->isChecked())
            action->trigger();
    });
}

void HelpDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        UpdateText();
    }
    QDialog::changeEvent(event);
}
