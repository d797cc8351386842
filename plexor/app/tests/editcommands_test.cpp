// The Edit menu on a page of the collection: Select All and Copy put the page's text on the
// clipboard, Paste, Undo, Redo and Cut work in a text field, and the items are on or off as
// the page's own actions are.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWindow>

#include "plexor/app/tests/plexorapptest.h"

namespace {

using namespace plexorapptest;

class EditCommandsTest : public CollectionTest {
protected:
    // Starts on a page with a paragraph and a text field, the frame shown and active and the
    // page focused, as after a click into it.
    CPlxView* StartOnPage() {
        WritePage("index.html",
                  "<html><body><p id=\"text\">Lighthouse keepers</p>"
                  "<input id=\"field\" value=\"\"></body></html>");
        CplxApp& app = StartApp();
        EXPECT_TRUE(WaitForPage("http://localhost/index.html"));
        CMainFrame* frame = app.MainFrame();
        frame->show();
        frame->activateWindow();
        // The first window of a test program may take a while to come up on a busy machine.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame, kTimeoutMs));
        CPlxView* view = ActiveView();
        view->setFocus();
        return view;
    }

    // Runs an Edit menu item as the menu does.
    void Trigger(PlxCommand command) {
        QAction* action = app_->MainFrame()->commandAction(command);
        ASSERT_TRUE(QTest::qWaitFor([&] { return action->isEnabled(); }, kTimeoutMs))
            << action->text().toStdString() << " stayed off";
        action->trigger();
    }

    QString FieldValue(CPlxView* view) {
        return RunScript(view, "document.getElementById('field').value").toString();
    }
};

TEST_F(EditCommandsTest, MenuHoldsTheEditCommands) {
    StartOnPage();
    auto* edit = app_->MainFrame()->findChild<QMenu*>("IDR_129_Edit");
    ASSERT_NE(edit, nullptr);
    QStringList items;
    for (QAction* action : edit->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items,
              QStringList({"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "-", "Select &All"}));
}

TEST_F(EditCommandsTest, SelectAllAndCopyPutThePageTextOnTheClipboard) {
    CPlxView* view = StartOnPage();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QAction* copy = app_->MainFrame()->commandAction(PlxCommand::EditCopy);
    QAction* selectAll = app_->MainFrame()->commandAction(PlxCommand::EditSelectAll);
    // Nothing is selected yet: the page does not let Copy run, and neither does the menu.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return selectAll->isEnabled() && !copy->isEnabled(); }, kTimeoutMs))
        << "Select All " << selectAll->isEnabled() << ", Copy " << copy->isEnabled();

    Trigger(PlxCommand::EditSelectAll);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->page()->selectedText().contains("Lighthouse keepers"); }, kTimeoutMs))
        << "Select All selected nothing";
    Trigger(PlxCommand::EditCopy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->text().contains("Lighthouse keepers"); },
                                kTimeoutMs))
        << "the clipboard holds " << clipboard->text().toStdString();
}

TEST_F(EditCommandsTest, PasteUndoRedoAndCutInATextField) {
    CPlxView* view = StartOnPage();
    RunScript(view, "document.getElementById('field').focus()");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("lamp"));

    Trigger(PlxCommand::EditPaste);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FieldValue(view) == "lamp"; }, kTimeoutMs))
        << FieldValue(view).toStdString();
    Trigger(PlxCommand::EditUndo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FieldValue(view).isEmpty(); }, kTimeoutMs))
        << FieldValue(view).toStdString();
    Trigger(PlxCommand::EditRedo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FieldValue(view) == "lamp"; }, kTimeoutMs))
        << FieldValue(view).toStdString();

    clipboard->setText(QStringLiteral("other"));
    Trigger(PlxCommand::EditSelectAll);
    Trigger(PlxCommand::EditCut);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FieldValue(view).isEmpty(); }, kTimeoutMs))
        << FieldValue(view).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == "lamp"; }, kTimeoutMs))
        << "the clipboard holds " << clipboard->text().toStdString();
}

// The menu's items follow the page's actions as they change, for the active page window.
TEST_F(EditCommandsTest, ItemsFollowThePageActions) {
    CPlxView* view = StartOnPage();
    const PlxCommand commands[] = {PlxCommand::EditUndo,  PlxCommand::EditRedo,
                                   PlxCommand::EditCut,   PlxCommand::EditCopy,
                                   PlxCommand::EditPaste, PlxCommand::EditSelectAll};
    const QWebEnginePage::WebAction pageActions[] = {
        QWebEnginePage::Undo, QWebEnginePage::Redo,  QWebEnginePage::Cut,
        QWebEnginePage::Copy, QWebEnginePage::Paste, QWebEnginePage::SelectAll};
    const auto same = [&] {
        for (size_t i = 0; i < std::size(commands); ++i) {
            if (app_->MainFrame()->commandAction(commands[i])->isEnabled() !=
                view->page()->action(pageActions[i])->isEnabled())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(same, kTimeoutMs));
    QAction* cut = app_->MainFrame()->commandAction(PlxCommand::EditCut);
    EXPECT_FALSE(cut->isEnabled()) << "nothing is selected";
    Trigger(PlxCommand::EditSelectAll);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->page()->selectedText().isEmpty(); }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return same() && cut->isEnabled(); }, kTimeoutMs));
    // A page action switched off by hand shows in the menu.
    view->page()->action(QWebEnginePage::SelectAll)->setEnabled(false);
    EXPECT_FALSE(app_->MainFrame()->commandAction(PlxCommand::EditSelectAll)->isEnabled());
    view->page()->action(QWebEnginePage::SelectAll)->setEnabled(true);
    EXPECT_TRUE(app_->MainFrame()->commandAction(PlxCommand::EditSelectAll)->isEnabled());
}

}  // namespace

int main(int argc, char** argv) {
    return plexorapptest::RunWindowTests(argc, argv);
}
