/*
 * Lets the user edit the toolbar's commands and two display options. Picking a category fills the
 * command list; Add, Remove, Move and Reset then change only the dialog's own toolbar list. List
 * items carry their command id as item data, and that data, not the text, is what gets read back.
 * The caller passes the current state to the constructor and collects the result through
 * toolbarCommands() and options(). updateButtons keeps the buttons in line with both selections.
 */
#include "plexor/app/ccustomizedlg.h"
#include "plexor/app/qtentryguard.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "plexor/commandbarsstate.h"

namespace {

// Stands for a separator among the toolbar's command ids, both in the lists passed in and in the
// result.
constexpr int kSeparator = 0;
// Marks entries of the command list that are shown but cannot be added, namely menus.
constexpr int kNotACommand = -1;
constexpr int kCommandRole = Qt::UserRole;

// A menu text without its "&" mnemonic and "..." ("&Open..." => "Open").
QString plainText(QString text) {
    // Removes an "&" unless another follows, so "Save && Exit" keeps one and becomes "Save &
    // Exit".
    text.remove(QRegularExpression("&(?!&)"));
    if (text.endsWith("..."))
        text.chop(3);
    return text;
}

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Otherwise the dialog could make the focused one of these the button that Enter presses, in
    // place of OK.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CCustomizeDlg::CCustomizeDlg(const QList<Category>& categories, const QHash<int, QAction*>& actions,
                             const QList<int>& toolbar, const QList<int>& defaults, int options,
                             QWidget* parent)
    : QDialog(parent), categories_(categories), actions_(actions), defaults_(defaults) {
    setObjectName("Customize");
    setWindowTitle("Customize");
    // Bits without a check box are set aside so that options() can hand them back unchanged.
    otherOptions_ = options & ~(CommandBarsState::kLargeIcons | CommandBarsState::kNoScreenTips);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(createCommandsPage(), "&Commands");
    tabs->addTab(createOptionsPage(options), "&Options");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("IDOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("IDCANCEL");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);

    // The pages must exist by now, since they create the lists and buttons used here. Selecting
    // row 0 fills the command list through handleCategoryChanged; the last call sets the buttons
    // even when there is no category to select.
    fillToolbar(toolbar);
    categoryList_->setCurrentRow(0);
    updateButtons();
}

QWidget* CCustomizeDlg::createCommandsPage() {
    auto* page = new QWidget(this);
    categoryList_ = new QListWidget(page);
    categoryList_->setObjectName("Categories");
    for (const Category& category : categories_)
        categoryList_->addItem(category.name);
    commandList_ = new QListWidget(page);
    commandList_->setObjectName("Commands");
    toolbarList_ = new QListWidget(page);
    toolbarList_->setObjectName("ToolbarButtons");

    addButton_ = makeButton("&Add >>", "AddButton", page);
    removeButton_ = makeButton("&Remove", "RemoveButton", page);
    upButton_ = makeButton("Move &Up", "MoveUpButton", page);
    downButton_ = makeButton("Move &Down", "MoveDownButton", page);
    auto* separatorButton = makeButton("Add &Separator", "SeparatorButton", page);
    auto* resetButton = makeButton("R&eset", "ResetButton", page);

    // Connected only after the lists and buttons are made, because updateButtons reads both lists
    // and touches four of the buttons.
    connect(categoryList_, &QListWidget::currentRowChanged, this,
            &CCustomizeDlg::handleCategoryChanged);
    connect(commandList_, &QListWidget::currentRowChanged, this, &CCustomizeDlg::updateButtons);
    connect(toolbarList_, &QListWidget::currentRowChanged, this, &CCustomizeDlg::updateButtons);
    connect(commandList_, &QListWidget::itemDoubleClicked, this, &CCustomizeDlg::handleAdd);
    connect(addButton_, &QPushButton::clicked, this, &CCustomizeDlg::handleAdd);
    connect(removeButton_, &QPushButton::clicked, this, &CCustomizeDlg::handleRemove);
    connect(upButton_, &QPushButton::clicked, this, [this] { handleMove(-1); });
    connect(downButton_, &QPushButton::clicked, this, [this] { handleMove(1); });
    connect(separatorButton, &QPushButton::clicked, this, &CCustomizeDlg::handleAddSeparator);
    connect(resetButton, &QPushButton::clicked, this, &CCustomizeDlg::handleReset);

    auto* buttonColumn = new QVBoxLayout;
    for (QPushButton* button :
         {addButton_, removeButton_, upButton_, downButton_, separatorButton, resetButton})
        buttonColumn->addWidget(button);
    buttonColumn->addStretch();

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Cate&gories:", page), 0, 0);
    grid->addWidget(new QLabel("Co&mmands:", page), 0, 1);
    grid->addWidget(new QLabel("\"Standard\" toolbar:", page), 0, 3);
    grid->addWidget(categoryList_, 1, 0);
    grid->addWidget(commandList_, 1, 1);
    grid->addLayout(buttonColumn, 1, 2);
    grid->addWidget(toolbarList_, 1, 3);
    return page;
}

QWidget* CCustomizeDlg::createOptionsPage(int options) {
    auto* page = new QWidget(this);
    largeIcons_ = new QCheckBox("&Large icons", page);
    largeIcons_->setObjectName("LargeIcons");
    largeIcons_->setChecked(options & CommandBarsState::kLargeIcons);
    screenTips_ = new QCheckBox("Show Screen&Tips on toolbars", page);
    screenTips_->setObjectName("ScreenTips");
    // The flag means "no tips" while the box means "show tips", so the value is turned round here
    // and again in options().
    screenTips_->setChecked(!(options & CommandBarsState::kNoScreenTips));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(largeIcons_);
    layout->addWidget(screenTips_);
    layout->addStretch();
    return page;
}

// Rows are read from top to bottom, so the result has the order shown, with separators as 0.
QList<int> CCustomizeDlg::toolbarCommands() const {
    QList<int> commands;
    for (int row = 0; row < toolbarList_->count(); ++row)
        commands.append(toolbarList_->item(row)->data(kCommandRole).toInt());
    return commands;
}

// Starts from the bits set aside by the constructor. With large icons off and tips on, nothing is
// added to them.
int CCustomizeDlg::options() const {
    int options = otherOptions_;
    if (largeIcons_->isChecked())
        options |= CommandBarsState::kLargeIcons;
    if (!screenTips_->isChecked())
        options |= CommandBarsState::kNoScreenTips;
    return options;
}

void CCustomizeDlg::handleCategoryChanged(int row) {
    GuardQtEntry("CCustomizeDlg::handleCategoryChanged", [&] {
        commandList_->clear();
        // The row is -1 when no category is selected; the command list then stays empty.
        if (row < 0 || row >= categories_.size())
            return;
        const Category& category = categories_[row];
        for (int command : category.commands) {
            // value() gives null for an id that has no action, and such commands are not listed.
            QAction* action = actions_.value(command);
            if (!action)
                continue;
            auto* item =
                new QListWidgetItem(action->icon(), plainText(action->text()), commandList_);
            item->setData(kCommandRole, command);
        }
        for (const QString& menu : category.menus) {
            auto* item = new QListWidgetItem(plainText(menu), commandList_);
            item->setData(kCommandRole, kNotACommand);
        }
        updateButtons();
    });
}

void CCustomizeDlg::handleAdd() {
    GuardQtEntry("CCustomizeDlg::handleAdd", [&] {
        QListWidgetItem* item = commandList_->currentItem();
        // A double click arrives here even while the Add button is disabled, so the entry is
        // checked again.
        if (!item || item->data(kCommandRole).toInt() == kNotACommand)
            return;
        insertToolbarEntry(item->data(kCommandRole).toInt());
    });
}

void CCustomizeDlg::handleRemove() {
    GuardQtEntry("CCustomizeDlg::handleRemove", [&] {
        const int row = toolbarList_->currentRow();
        // takeItem gives the item to the caller, so it must be deleted here.
        if (row >= 0)
            delete toolbarList_->takeItem(row);
        // Removing an entry changes the count as well as the selection, and Move Down depends on
        // both.
        updateButtons();
    });
}

void CCustomizeDlg::handleMove(int step) {
    GuardQtEntry("CCustomizeDlg::handleMove", [&] {
        const int row = toolbarList_->currentRow();
        const int target = row + step;
        // Moving past either end does nothing: row 0 with step -1 gives -1, and row 2 of three
        // entries with step 1 gives 3, the count.
        if (row < 0 || target < 0 || target >= toolbarList_->count())
            return;
        QListWidgetItem* item = toolbarList_->takeItem(row);
        // The target counts in the list without the item: taking A from A, B, C leaves B, C, and
        // inserting at 1 gives B, A, C.
        toolbarList_->insertItem(target, item);
        // Keeps the moved entry selected, so pressing the button again moves it further.
        toolbarList_->setCurrentRow(target);
    });
}

void CCustomizeDlg::handleAddSeparator() {
    GuardQtEntry("CCustomizeDlg::handleAddSeparator", [&] { insertToolbarEntry(kSeparator); });
}

void CCustomizeDlg::handleReset() {
    // Replaces the whole toolbar list with the defaults; the check boxes on the options page stay
    // as they are.
    GuardQtEntry("CCustomizeDlg::handleReset", [&] { fillToolbar(defaults_); });
}

void CCustomizeDlg::updateButtons() {
    const QListWidgetItem* command = commandList_->currentItem();
    addButton_->setEnabled(command && command->data(kCommandRole).toInt() != kNotACommand);
    const int row = toolbarList_->currentRow();
    removeButton_->setEnabled(row >= 0);
    upButton_->setEnabled(row > 0);
    // The last entry cannot go down: with three entries and row 2, 3 < 3 is false.
    downButton_->setEnabled(row >= 0 && row + 1 < toolbarList_->count());
}

void CCustomizeDlg::fillToolbar(const QList<int>& commands) {
    toolbarList_->clear();
    for (int command : commands) {
        // Selecting the last row makes insertToolbarEntry append, since it inserts after the
        // selection. For an empty list this is row -1, which it also takes as the end.
        toolbarList_->setCurrentRow(toolbarList_->count() - 1);
        insertToolbarEntry(command);
    }
    // With nothing selected, the next added command goes to the end.
    toolbarList_->setCurrentRow(-1);
    updateButtons();
}

// Inserts after the selected entry, or at the end when none is selected. Duplicates are not
// checked, so a command can stand in the toolbar twice.
void CCustomizeDlg::insertToolbarEntry(int command) {
    QListWidgetItem* item = nullptr;
    if (command == kSeparator) {
        item = new QListWidgetItem("-------- Separator --------");
    } else {
        QAction* action = actions_.value(command);
        // An id without an action is dropped silently, so toolbarCommands() will not return it
        // either.
        if (!action)
            return;
        // Made without a parent list, because that would append it at once; insertItem below
        // places it and takes ownership.
        item = new QListWidgetItem(action->icon(), plainText(action->text()));
    }
    item->setData(kCommandRole, command);
    const int current = toolbarList_->currentRow();
    const int row = current >= 0 ? current + 1 : toolbarList_->count();
    toolbarList_->insertItem(row, item);
    // Selecting the new entry makes further additions follow in the order they are made.
    toolbarList_->setCurrentRow(row);
}
