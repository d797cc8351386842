// The Window menu of quillon's main window under a real display: Cascade, Tile Horizontal, Tile
// Vertical and Arrange Icons each put the child windows where users of programs with document
// windows expect them, read back from the windows themselves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/server.h"
#include "quillon/app/cmainwindow.h"
#include "quillon/app/quillonprogram.h"
#include "testsupport/tempfolder.h"
#include "testsupport/windowtests.h"

namespace {

namespace fs = std::filesystem;

// An upper limit, not a delay: the wait for the window returns as soon as it is exposed.
constexpr int kTimeoutMs = 30000;

// Gives each test its own main window with three small child windows, 200 by 150, at (17, 11),
// (34, 22) and (51, 33). They overlap and none sits at the origin, so a menu command that does
// nothing can't pass for a layout.
class WindowMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder and both variables come before the window, so that whatever its construction
        // reads from the environment already points into the temporary folder. The engine is a
        // member and is constructed before this runs.
        fs::create_directories(folder_ / "registry");
        ::setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        ::setenv("TMPDIR", folder_.path().c_str(), 1);
        window_ = std::make_unique<CMainWindow>(engine_);
        window_->resize(1000, 760);
        window_->show();
        // A failure here ends the set-up and skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kTimeoutMs));
        for (int i = 1; i <= 3; ++i) {
            auto* content = new QLabel(QStringLiteral("document %1").arg(i));
            // The area takes ownership of the new child window, which in turn holds the label;
            // nothing here deletes either.
            QMdiSubWindow* child = Area()->addSubWindow(content);
            child->setWindowTitle(QStringLiteral("Document %1").arg(i));
            child->resize(200, 150);
            child->move(17 * i, 11 * i);
            child->show();
            children_.push_back(child);
        }
        QApplication::processEvents();
    }
    void TearDown() override {
        // The pointers are dropped first because destroying the main window destroys the child
        // windows they point to.
        children_.clear();
        window_.reset();
        QApplication::processEvents();
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
    }

    QMdiArea* Area() const { return window_->MdiArea(); }
    QSize Viewport() const { return Area()->viewport()->size(); }

    // Finds the action by its object name and triggers it as a click in the menu would, then lets
    // pending events run so that geometry read afterwards is settled. A missing action ends only
    // this function, not the calling test.
    void Choose(const char* item) {
        auto* action = window_->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the folder outlasts both the engine and the
    // window.
    testsupport::TempFolder folder_{"quillon-window-menu"};
    tvxengine::Server engine_;
    std::unique_ptr<CMainWindow> window_;
    std::vector<QMdiSubWindow*> children_;  // in the order they were opened
};

TEST_F(WindowMenuTest, TileHorizontalStacksFullWidthWindowsFillingTheArea) {
    Choose("mnuWindowTileHorizontal");
    const QSize area = Viewport();
    // The running sum of heights is where the next window must start. In an area 700 high, heights
    // 233, 233 and 234 give tops 0, 233 and 466 and end at 700: each may be a pixel off a third,
    // but no gap or overlap is allowed.
    int top = 0;
    for (QMdiSubWindow* child : children_) {
        const QRect place = child->geometry();
        EXPECT_EQ(place.left(), 0) << child->windowTitle().toStdString();
        EXPECT_EQ(place.width(), area.width());
        EXPECT_EQ(place.top(), top) << "one right below the other, in the order opened";
        EXPECT_NEAR(place.height(), area.height() / 3, 1);
        top += place.height();
    }
    EXPECT_EQ(top, area.height());
}

TEST_F(WindowMenuTest, TileVerticalPutsFullHeightWindowsSideBySide) {
    Choose("mnuWindowTileVertical");
    const QSize area = Viewport();
    int left = 0;
    for (QMdiSubWindow* child : children_) {
        const QRect place = child->geometry();
        EXPECT_EQ(place.top(), 0) << child->windowTitle().toStdString();
        EXPECT_EQ(place.height(), area.height());
        EXPECT_EQ(place.left(), left);
        EXPECT_NEAR(place.width(), area.width() / 3, 1);
        left += place.width();
    }
    EXPECT_EQ(left, area.width());
}

TEST_F(WindowMenuTest, CascadeMakesAStairWithTheFrontWindowLast) {
    Area()->setActiveSubWindow(children_[0]);  // brought to the front
    QApplication::processEvents();
    Choose("mnuWindowCascade");
    // Stacking order runs from back to front, so the window just activated comes last although it
    // was opened first.
    const QList<QMdiSubWindow*> stack = Area()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 3);
    ASSERT_EQ(stack.back(), children_[0]);
    const QRect first = stack.front()->geometry();
    EXPECT_EQ(first.topLeft(), QPoint(0, 0));
    // The step is measured from the second window because title bar height depends on the style.
    // With a step of 30 the corners must be (0, 0), (30, 30) and (60, 60).
    const int step = stack[1]->geometry().left();
    EXPECT_GT(step, 10) << "a title bar's height apart";
    for (int i = 0; i < stack.size(); ++i) {
        const QRect place = stack[i]->geometry();
        EXPECT_EQ(place.topLeft(), QPoint(i * step, i * step)) << i;
        EXPECT_EQ(place.size(), first.size());
        EXPECT_LE(place.right() + 1, Viewport().width());
        EXPECT_LE(place.bottom() + 1, Viewport().height());
    }
    EXPECT_GT(first.width(), Viewport().width() / 2) << "windows large enough to work in";
}

TEST_F(WindowMenuTest, ArrangeIconsLinesTheMinimisedWindowsAlongTheBottom) {
    children_[0]->showMinimized();
    children_[2]->showMinimized();
    QApplication::processEvents();
    // Dragged about by the user.
    children_[0]->move(400, 90);
    children_[2]->move(120, 300);
    const QRect openBefore = children_[1]->geometry();
    Choose("mnuWindowArrangeIcons");
    const QSize area = Viewport();
    const QRect first = children_[0]->geometry();
    const QRect second = children_[2]->geometry();
    EXPECT_EQ(first.left(), 0);
    EXPECT_EQ(first.bottom() + 1, area.height());
    EXPECT_EQ(second.top(), first.top()) << "in one row";
    // QRect's right() is left + width - 1, so an icon 100 wide at 0 has right() 99 and the next
    // may start at 100.
    EXPECT_GE(second.left(), first.right() + 1) << "side by side, not overlapping";
    EXPECT_EQ(children_[1]->geometry(), openBefore) << "open windows stay where they are";

    // Tiles leave the row of icons free.
    Choose("mnuWindowTileHorizontal");
    // The only open window gets all the height above the icons: with icons starting at 670 it
    // spans 0 to 669.
    const QRect open = children_[1]->geometry();
    EXPECT_EQ(open.topLeft(), QPoint(0, 0));
    EXPECT_EQ(open.width(), area.width());
    EXPECT_EQ(open.bottom() + 1, first.top());
    EXPECT_EQ(children_[0]->geometry(), first);
}

// A maximised child must leave that state and take an equal share of the width like the others.
TEST_F(WindowMenuTest, TilingRestoresAMaximisedWindow) {
    children_[1]->showMaximized();
    QApplication::processEvents();
    Choose("mnuWindowTileVertical");
    for (QMdiSubWindow* child : children_) {
        EXPECT_FALSE(child->isMaximized()) << child->windowTitle().toStdString();
        EXPECT_EQ(child->geometry().height(), Viewport().height());
        EXPECT_NEAR(child->geometry().width(), Viewport().width() / 3, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Listing the tests skips the display check, so they can be listed on a machine without a
    // display.
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    // Qt WebEngine has to be set up before the application object exists.
    QuillonProgram::PrepareWebEngine();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
