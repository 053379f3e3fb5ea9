// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
#include "editor/preferences/KVThemePreferences.h"

#include "editor/preferences/KVColorPickerButtonCell.h"
#include "editor/preferences/KVColorPickerCell.h"
#include "editor/preferences/KVFontPickerTextField.h"
#include "editor/preferences/KVThemeRulesNameTableCell.h"
#include "editor/preferences/KVThemeRulesTableView.h"
#include "editor/support/LXEditorFunctions.h"
#include "editor/themes/KVThemeManager.h"
#include "editor/themes/LXTextStyleFormat.h"
#include "model/notifications/KVNotifications.h"
#include "model/settings/KVUserDefaults.h"
#include "platform/FontCatalog.h"
#include "platform/MainQueue.h"

#include <QAbstractTableModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Lets the user choose a theme and open the font panel, and shows the chosen theme's rules and
// colours. loadView builds the widgets and awakeFromNib fills them, so it has to run second. Both
// tables use one model class that stores no cell values and asks the pane for them, which is why a
// change is shown by resetting the model. Choosing a theme row updates the defaults and the
// manager, recolours the rules table and posts a notification; this pane observes it too and then
// drops its cached fonts.
Q_LOGGING_CATEGORY(lcThemePreferences, "korvane.editor.preferences")

// The rule rows: key and display name.
const std::pair<const char*, const char*> kRuleRows[] = {
    {".default", "Default"},
    {"identifier", "Identifier"},
    {"braces", "Braces"},
    {"dot", "Dot"},
    {"separators", "Separators"},
    {"operators", "Operators"},
    {"constant", "Constant"},
    {"number", "Number"},
    {"className", "Class Name"},
    {"functionName", "Function Name"},
    {"keyword", "Keyword"},
    {"classKeyword", "class Keyword"},
    {"functionKeyword", "def Keyword"},
    {"string", "String"},
    {"comment", "Comment"},
    {"builtin", "Builtin"},
    {"inheritedClass", "Inherited Class"},
    {"functionParam", "Function Parameter"},
    {"languageVariable", "Language Variable"},
    {"languageFunction", "Language Function"},
};

// One handler serves every pane. The function-local static is built on first use, so the handler
// can be set before any pane exists.
KVThemePreferences::FontChangeHandler& fontChangeHandler() {
    static KVThemePreferences::FontChangeHandler handler;
    return handler;
}

// The QPointer turns null when the panel is destroyed along with the pane that owns it, and
// selectFont then makes a new one.
QPointer<QFontDialog>& sharedFontPanel() {
    static QPointer<QFontDialog> panel;
    return panel;
}

// The editor font of `family` in `face` at `size`; the family's plain font when the machine has
// no such face, the family by name when the catalogue knows no such family.
QFont editorFont(const QString& family, const QString& face, double size) {
    if (const auto font = platform::FontCatalog::font(family, face, size))
        return *font;
    QFont font(family);
    // A pixel size must be above zero: 0.4 rounds to 0 and is raised to 1.
    font.setPixelSize(qBound(1, qRound(size), platform::FontCatalog::largestFontSize));
    return font;
}

// Serves one of the pane's tables from its data-source operations.
class KVPreferencesTableModel : public QAbstractTableModel {
public:
    // The table is the model's parent, so the model is deleted with it.
    KVPreferencesTableModel(KVThemePreferences* pane, QTableView* table, QStringList columns,
                            QStringList titles)
        : QAbstractTableModel(table), m_pane(pane), m_table(table), m_columns(std::move(columns)),
          m_titles(std::move(titles)) {}

    void reload() {
        // Nothing needs to happen between the two calls, because the values live in the pane. The
        // reset makes the view ask for everything again, and it also clears the view's selection.
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        // A valid parent asks for the children of a cell; answering 0 keeps the table flat.
        return parent.isValid() ? 0 : m_pane->numberOfRowsInTableView(m_table);
    }

    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const QString& column = m_columns.at(index.column());
        const QVariant value = m_pane->tableViewObjectValueForTableColumnRow(m_table, column, index.row());
        const bool isFlag = column == QLatin1String("bold") || column == QLatin1String("italic") ||
                            column == QLatin1String("underline");
        switch (role) {
        case Qt::UserRole:
            // The raw value, with its colour or text format intact, for the delegates that paint
            // the cell.
            return value;
        case Qt::DisplayRole:
            if (value.canConvert<KVAttributedText>() && value.userType() == qMetaTypeId<KVAttributedText>())
                return value.value<KVAttributedText>().text;
            // Theme names arrive as plain strings. Colours and flags give no text, so a flag
            // column shows its check box without a number beside it.
            if (value.userType() == QMetaType::QString)
                return value;
            return {};
        case Qt::CheckStateRole:
            // An underline the theme does not set is an invalid variant, which toInt turns into 0
            // and so into an unchecked box; any non-zero underline style is checked.
            if (isFlag)
                return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_titles.size())
            return m_titles.at(section);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Without Qt::ItemIsUserCheckable the check boxes only display the theme's flags and a
        // click does not toggle them.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    KVThemePreferences* m_pane;
    QTableView* m_table;
    QStringList m_columns;
    QStringList m_titles;
};

// The names table asks the pane before a row the user picks becomes selected.
class KVThemeNamesTableView : public QTableView {
public:
    KVThemeNamesTableView(KVThemePreferences* pane, QWidget* parent) : QTableView(parent), m_pane(pane) {}

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        // Asking the pane is not a mere question: for this table it also applies the theme. Rows
        // already selected are therefore not asked about, so clicking the current theme does not
        // apply it again.
        if (index.isValid() && selectionModel() &&
            !selectionModel()->isRowSelected(index.row(), QModelIndex()) &&
            !m_pane->tableViewShouldSelectRow(this, index.row()))
            return QItemSelectionModel::NoUpdate;
        return QTableView::selectionCommand(index, event);
    }

private:
    KVThemePreferences* m_pane;
};

KVPreferencesTableModel* tableModel(QTableView* table) {
    // The cast is unchecked and holds only for tables that loadView gave a
    // KVPreferencesTableModel. Before the view is loaded the table is null, and so is the answer.
    return table ? static_cast<KVPreferencesTableModel*>(table->model()) : nullptr;
}

} // namespace

void KVThemePreferences::setFontChangeHandler(FontChangeHandler handler) {
    // Takes effect even while the panel is open, because the panel looks the handler up at each
    // font change. An empty handler leaves only a logged warning.
    fontChangeHandler() = std::move(handler);
}

QFontDialog* KVThemePreferences::fontPanel() {
    // Null until selectFont has made the panel, and again once the panel has been destroyed.
    return sharedFontPanel();
}

KVThemePreferences::KVThemePreferences(KVThemeManager& themeManager, QWidget* parent)
    : IDEBasePreferences(QStringLiteral("KVThemePreferences"), tr("Themes"), {}, parent),
      m_themeManager(themeManager) {}

KVThemePreferences::KVThemePreferences(QWidget* parent)
    : KVThemePreferences(KVThemeManager::instance(), parent) {}

KVThemePreferences::~KVThemePreferences() {
    // The observers go first, so no theme change is handled during teardown. The widgets are
    // children of the pane and are deleted by the QWidget base; here the pane only lets go of
    // them.
    m_observers.clear();
    m_selectedFontTextField = nullptr;
    m_themeNamesTableView = nullptr;
    m_themeRulesTableView = nullptr;
    m_selectionColorCell = nullptr;
    m_caretColorCell = nullptr;
}

QStringList KVThemePreferences::ruleColumnIdentifiers() {
    // The order is fixed by loadView: the titles follow it, and the delegates and column widths
    // are assigned by position, with the name at 0 and the colours at 1 and 2.
    return {QStringLiteral("name"), QStringLiteral("fg"),     QStringLiteral("bg"),
            QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("underline")};
}

void KVThemePreferences::loadView() {
    auto* layout = new QVBoxLayout(this);

    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(tr("Font:"), this));
    m_selectedFontTextField = new KVFontPickerTextField(this);
    m_selectedFontTextField->setObjectName(QStringLiteral("selectedFontTextField"));
    fontRow->addWidget(m_selectedFontTextField, 1);
    auto* selectButton = new QPushButton(tr("Select…"), this);
    selectButton->setObjectName(QStringLiteral("selectFontButton"));
    connect(selectButton, &QPushButton::clicked, this, [this] { selectFont(); });
    fontRow->addWidget(selectButton);
    layout->addLayout(fontRow);

    auto* tables = new QHBoxLayout;
    auto* names = new KVThemeNamesTableView(this, this);
    names->setObjectName(QStringLiteral("themeNamesTableView"));
    names->setSelectionBehavior(QAbstractItemView::SelectRows);
    names->setSelectionMode(QAbstractItemView::SingleSelection);
    names->setEditTriggers(QAbstractItemView::NoEditTriggers);
    names->setShowGrid(false);
    names->verticalHeader()->hide();
    names->horizontalHeader()->setStretchLastSection(true);
    // The pane recognises a table by comparing it with its member, which is set only on the next
    // line, so the model reports no rows yet. The reload in awakeFromNib brings them in.
    names->setModel(new KVPreferencesTableModel(this, names, {QStringLiteral("name")}, {tr("Theme")}));
    m_themeNamesTableView = names;
    tables->addWidget(names, 1);

    m_themeRulesTableView = new KVThemeRulesTableView(this);
    m_themeRulesTableView->setObjectName(QStringLiteral("themeRulesTableView"));
    m_themeRulesTableView->setModel(new KVPreferencesTableModel(
        this, m_themeRulesTableView, ruleColumnIdentifiers(),
        {tr("Rule"), tr("Text"), tr("Background"), tr("Bold"), tr("Italic"), tr("Underline")}));
    // A view does not take ownership of its delegates, so each one gets the table as its parent.
    m_themeRulesTableView->setItemDelegateForColumn(0, new KVThemeRulesNameTableCell(m_themeRulesTableView));
    m_themeRulesTableView->setItemDelegateForColumn(1, new KVColorPickerCell(m_themeRulesTableView));
    m_themeRulesTableView->setItemDelegateForColumn(2, new KVColorPickerCell(m_themeRulesTableView));
    // The name takes what the narrow colour and flag columns leave.
    QHeaderView* header = m_themeRulesTableView->horizontalHeader();
    header->setMinimumSectionSize(24);
    // The header has sections only once the model is set, so this loop must stay after setModel;
    // with no model it would do nothing.
    for (int column = 1; column < header->count(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, column == 2 ? 84 : 64);
    }
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // However small the window, a dozen rules show with every column and a readable name,
    // beside a handful of themes.
    int fixedColumns = 0;
    // Adds up to 64 + 84 + 3 × 64 = 340. With 160 for the name, the table's minimum width below is
    // 500 plus scroll bar and frame.
    for (int column = 1; column < header->count(); ++column)
        fixedColumns += header->sectionSize(column);
    const int scroller = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = 2 * m_themeRulesTableView->frameWidth();
    const int rowsHeight = 12 * m_themeRulesTableView->verticalHeader()->defaultSectionSize() +
                           header->sizeHint().height() + frame + scroller;
    m_themeRulesTableView->setMinimumSize(fixedColumns + 160 + scroller + frame, rowsHeight);
    names->setMinimumSize(140, rowsHeight);
    tables->addWidget(m_themeRulesTableView, 3);
    layout->addLayout(tables, 1);

    auto* colours = new QHBoxLayout;
    colours->addWidget(new QLabel(tr("Selection:"), this));
    m_selectionColorCell = new KVColorPickerButtonCell(this);
    m_selectionColorCell->setObjectName(QStringLiteral("selectionColorCell"));
    colours->addWidget(m_selectionColorCell);
    colours->addWidget(new QLabel(tr("Caret:"), this));
    m_caretColorCell = new KVColorPickerButtonCell(this);
    m_caretColorCell->setObjectName(QStringLiteral("caretColorCell"));
    colours->addWidget(m_caretColorCell);
    colours->addStretch(1);
    layout->addLayout(colours);
}

void KVThemePreferences::awakeFromNib() {
    // Registered before the first theme is applied below, so the notification from that change
    // also reaches this pane.
    m_observers.add(platform::NotificationCenter::instance().addObserver(
        KVSelectedThemeDidChangeNotification, nullptr, this,
        [this](const platform::Notification& notification) { selectedThemeDidChange(notification); }));

    // Emptied first, so that running this again does not double the rows.
    m_ruleKeyOrder.clear();
    m_ruleDisplayNameTab.clear();
    // The order of kRuleRows becomes the order of the rows; the key finds both the display name
    // and the theme's style.
    for (const auto& [key, name] : kRuleRows) {
        m_ruleKeyOrder.append(QString::fromLatin1(key));
        m_ruleDisplayNameTab.insert(QString::fromLatin1(key), tr(name));
    }

    reloadNamesTable();

    int row = -1;
    if (const KVThemePtr& selected = m_themeManager.selectedTheme()) {
        // Looked up again by name, so the row is found even if the selected theme is not the very
        // object in the list. When the list does not hold it, indexOf gives -1 and no row is
        // selected.
        const KVThemePtr named = m_themeManager.themeNamed(selected->name());
        row = int(m_themeManager.orderedThemes().indexOf(named));
    }

    // Until this is set, the names table refuses every row, so nothing can replace the stored
    // theme while the pane is being filled.
    m_hasLoaded = true;
    if (row >= 0) {
        const QModelIndex index = m_themeNamesTableView->model()->index(row, 0);
        m_themeNamesTableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
        // Selecting through the selection model bypasses the table's selectionCommand, which is
        // what applies a theme when the user picks a row, so it is applied here.
        changeThemeNameSelectionToRow(row);
    }

    updateFontInSelectedFontTextField();
    updateFontInThemeRulesTableView();
}

void KVThemePreferences::selectFont() {
    QPointer<QFontDialog>& panel = sharedFontPanel();
    if (!panel) {
        // A window of the pane, so it goes with the preferences window.
        panel = new QFontDialog(this);
        // Closing only hides the panel, so the same one is shown again next time.
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->setOption(QFontDialog::DontUseNativeDialog);
        // No buttons are needed, since each change goes to the handler as it is made.
        panel->setOption(QFontDialog::NoButtons);
        panel->setWindowTitle(tr("Fonts"));
        // The connection's context is the panel and the lambda captures nothing, so it does not
        // depend on a pane.
        connect(panel.data(), &QFontDialog::currentFontChanged, panel.data(), [](const QFont& font) {
            if (fontChangeHandler())
                fontChangeHandler()(font);
            else
                qCWarning(lcThemePreferences, "%s", "No font handler takes the font dialog's change.");
        });
    }
    {
        // The panel shows the family's regular face at the size the font field names (the
        // panel's points are the editor's sizes), not the first face it lists at a size of its own.
        const auto& defaults = KVUserDefaults::instance();
        QFont shown(selectedFont().family());
        shown.setPointSizeF(
            qBound(1.0, defaults.editorFontSize(), double(platform::FontCatalog::largestFontSize)));
        const QString regular = platform::FontCatalog::styleForFace(shown.family(), false, false);
        if (!regular.isEmpty())
            shown.setStyleName(regular);
        // Without the blocker, presetting the font could emit currentFontChanged and reach the
        // handler as if the user had picked it. It ends with this block, before the user can touch
        // the panel.
        const QSignalBlocker blocker(panel.data());
        panel->setCurrentFont(shown);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void KVThemePreferences::selectedThemeDidChange(const platform::Notification&) {
    // The display font is derived from the selected font, so both are dropped together; the next
    // use reads the defaults again.
    m_selectedFont.reset();
    m_selectedDisplayFont.reset();
    updateFontInSelectedFontTextField();
    updateFontInThemeRulesTableView();
}

void KVThemePreferences::changeThemeNameSelectionToRow(int row) {
    const QList<KVThemePtr> themes = m_themeManager.orderedThemes();
    // Also catches a row that no longer exists because the manager's list has become shorter.
    if (row < 0 || row >= themes.size()) {
        qCWarning(lcThemePreferences, "No theme at row %d.", row);
        return;
    }
    const KVThemePtr theme = themes.at(row);
    KVUserDefaults::instance().setSelectedThemeName(theme->name());
    // Must come before the rules table is reloaded, because its rows are read from the manager's
    // selected theme.
    m_themeManager.setSelectedTheme(theme);

    const LXTextStylePtr base = theme->attributes().value(QStringLiteral(".default"));
    // White when the theme has no ".default" style or that style has no background.
    const QColor background =
        LXQColorOf(base ? base->backgroundColor : std::nullopt).value_or(QColor(Qt::white));
    if (m_themeRulesTableView) {
        // The colour cells outline their swatches with this grid colour too, so it is set before
        // the reload repaints them.
        m_themeRulesTableView->setGridColor(LXInvertedColor(background));
        m_themeRulesTableView->setBackgroundColor(background);
        reloadRulesTable();
    }
    // Repainted rather than reloaded: a model reset would clear the selection that is just being
    // made. The cells are drawn on the viewport, so that is what has to be updated.
    if (m_themeNamesTableView)
        m_themeNamesTableView->viewport()->update();

    // One style feeds both buttons: its background is the selection colour and its foreground the
    // caret colour. Where either is missing, the invalid QColor leaves that button blank.
    const LXTextStylePtr selection = theme->attributes().value(QStringLiteral(".selection"));
    if (m_selectionColorCell)
        m_selectionColorCell->setFillColor(
            LXQColorOf(selection ? selection->backgroundColor : std::nullopt).value_or(QColor()));
    if (m_caretColorCell)
        m_caretColorCell->setFillColor(
            LXQColorOf(selection ? selection->foregroundColor : std::nullopt).value_or(QColor()));

    postSelectedThemeDidChangeNotification();
}

void KVThemePreferences::postSelectedThemeDidChangeNotification() {
    // The lambda captures nothing, so it can run even if the pane has gone by then.
    platform::runOnMainQueue(
        [] { platform::NotificationCenter::instance().post(KVSelectedThemeDidChangeNotification); });
}

void KVThemePreferences::updateFontInSelectedFontTextField() {
    if (!m_selectedFontTextField)
        return;
    const auto& defaults = KVUserDefaults::instance();
    m_selectedFontTextField->setFont(selectedDisplayFont());
    // "%g" drops needless zeros: a size of 13.0 reads "13" and 12.5 stays "12.5". Both arguments
    // are replaced in one call, so a "%2" inside a family name would not be taken for a
    // placeholder.
    m_selectedFontTextField->setText(QStringLiteral("%1, %2").arg(
        defaults.selectedFontFamily(), QString::asprintf("%g", defaults.editorFontSize())));
}

void KVThemePreferences::updateFontInThemeRulesTableView() {
    // The rule names' font is built anew each time a cell is read, so a reload is enough to show a
    // new family.
    reloadRulesTable();
}

QFont KVThemePreferences::selectedFont() {
    // Kept until selectedThemeDidChange resets it; a change to the font settings alone is not seen
    // here before that.
    if (!m_selectedFont) {
        const auto& defaults = KVUserDefaults::instance();
        m_selectedFont = editorFont(defaults.selectedFontFamily(), QString(), defaults.editorFontSize());
    }
    return *m_selectedFont;
}

QFont KVThemePreferences::selectedDisplayFont() {
    if (!m_selectedDisplayFont) {
        // A copy, so the fixed 11 pixels do not alter the cached editor font. The field thus shows
        // the family without growing with the editor's size.
        QFont font = selectedFont();
        font.setPixelSize(11);
        m_selectedDisplayFont = font;
    }
    return *m_selectedDisplayFont;
}

int KVThemePreferences::numberOfRowsInTableView(const QTableView* tableView) const {
    // The null test matters: before loadView the members are null as well, and a null table would
    // otherwise count as a match.
    if (tableView && tableView == m_themeNamesTableView)
        return numberOfRowsInThemeNamesTableView();
    if (tableView && tableView == m_themeRulesTableView)
        return numberOfRowsInThemeRulesTableView();
    return 0;
}

QVariant KVThemePreferences::tableViewObjectValueForTableColumnRow(const QTableView* tableView,
                                                                   const QString& column, int row) {
    if (tableView && tableView == m_themeNamesTableView)
        return themeNamesTableViewObjectValueForTableColumnRow(column, row);
    if (tableView && tableView == m_themeRulesTableView)
        return themeRulesTableViewObjectValueForTableColumnRow(column, row);
    return {};
}

bool KVThemePreferences::tableViewShouldSelectRow(const QTableView* tableView, int row) {
    if (tableView && tableView == m_themeNamesTableView)
        return themeNamesTableViewShouldSelectRow(row);
    if (tableView && tableView == m_themeRulesTableView)
        return themeRulesTableViewShouldSelectRow(row);
    return false;
}

int KVThemePreferences::numberOfRowsInThemeNamesTableView() const {
    return int(m_themeManager.orderedThemes().size());
}

int KVThemePreferences::numberOfRowsInThemeRulesTableView() const {
    // Without a selected theme the table is empty. It is also empty before awakeFromNib has filled
    // the keys.
    return m_themeManager.selectedTheme() ? int(m_ruleKeyOrder.size()) : 0;
}

QVariant KVThemePreferences::themeNamesTableViewObjectValueForTableColumnRow(const QString&, int row) const {
    const QList<KVThemePtr> themes = m_themeManager.orderedThemes();
    if (row < 0 || row >= themes.size())
        return {};
    return themes.at(row)->name();
}

QVariant KVThemePreferences::themeRulesTableViewObjectValueForTableColumnRow(const QString& column, int row) {
    const KVThemePtr& theme = m_themeManager.selectedTheme();
    if (!theme || row < 0 || row >= m_ruleKeyOrder.size())
        return {};
    const QString& key = m_ruleKeyOrder.at(row);
    const LXTextStylePtr style = theme->attributes().value(key);
    // A rule the theme does not define keeps its row and is shown through this empty style.
    const LXTextStyle empty;
    const LXTextStyle& s = style ? *style : empty;

    if (column == QLatin1String("name")) {
        // The combined case is tested first; otherwise a bold italic rule would come out as bold
        // only.
        const QString face = s.bold && s.italic ? QStringLiteral("bold italic")
                             : s.bold           ? QStringLiteral("bold")
                             : s.italic         ? QStringLiteral("italic")
                                                : QString();
        KVAttributedText name;
        name.text = m_ruleDisplayNameTab.value(key);
        if (s.foregroundColor)
            name.format.setForeground(LXQColorOf(*s.foregroundColor));
        // The font first: setting a font sets its underline too.
        name.format.setFont(editorFont(KVUserDefaults::instance().selectedFontFamily(), face, 12));
        // A theme can set the underline style to 0 explicitly, which means no underline, so having
        // a value is not enough.
        if (s.underlineStyle && *s.underlineStyle != 0)
            name.format.setFontUnderline(true);
        return QVariant::fromValue(name);
    }
    // A missing colour becomes an invalid variant, which the colour delegate leaves unpainted.
    if (column == QLatin1String("fg"))
        return s.foregroundColor ? QVariant(LXQColorOf(*s.foregroundColor)) : QVariant();
    if (column == QLatin1String("bg"))
        return s.backgroundColor ? QVariant(LXQColorOf(*s.backgroundColor)) : QVariant();
    if (column == QLatin1String("bold"))
        return s.bold;
    if (column == QLatin1String("italic"))
        return s.italic;
    if (column == QLatin1String("underline"))
        return s.underlineStyle ? QVariant(*s.underlineStyle) : QVariant();
    return {};
}

bool KVThemePreferences::themeNamesTableViewShouldSelectRow(int row) {
    if (!m_hasLoaded)
        return false;
    // The theme is applied while the table is still asking, just before the row becomes selected.
    changeThemeNameSelectionToRow(row);
    return true;
}

bool KVThemePreferences::themeRulesTableViewShouldSelectRow(int) {
    return true;
}

void KVThemePreferences::reloadNamesTable() {
    // The reset clears the table's selection, so awakeFromNib reloads first and selects the row
    // afterwards.
    if (auto* model = tableModel(m_themeNamesTableView))
        model->reload();
}

void KVThemePreferences::reloadRulesTable() {
    // Does nothing before the view is loaded, so the font updates may call it at that stage too.
    if (auto* model = tableModel(m_themeRulesTableView))
        model->reload();
}
