// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: Korvane developers
// How the file navigator looks: its rows, their icons and names, the selection, the top bar and
// the status bar.
#include "tests/workspace/filesystem/NavigatorFixture.h"

#include "model/settings/KVUserDefaults.h"
#include "platform/Images.h"
#include "toolkit/tabbar/ZRTabBarItem.h"
#include "toolkit/utils/KVUtilities.h"
#include "toolkit/utils/ZRUtilities.h"
#include "workspace/filesystem/KVFilesystemContainerView.h"
#include "workspace/filesystem/KVFilesystemItemCell.h"
#include "workspace/filesystem/KVFilesystemNavBar.h"
#include "workspace/filesystem/KVNavigatorOutlineView.h"

#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

using korvane::testing::FakeWindow;
using korvane::testing::fileText;
using korvane::testing::KVFilesystemViewControllerTest;
using korvane::testing::touch;

// The container is laid out by hand at 200 by 300, once with the status bar shown and once hidden.
// Shown, the bar takes the bottom 18 rows, so 300 - 18 = 282 is both the outline's height and the
// bar's top edge.
TEST_F(KVFilesystemViewControllerTest, TheOutlineFillsThePaneWhileTheStatusBarIsHidden) {
    auto* container = qobject_cast<KVFilesystemContainerView*>(controller.view());
    ASSERT_NE(container, nullptr);
    container->resize(200, 300);
    // The setting lives in the shared user defaults, so the last value of this list, hidden, is
    // what the loop leaves behind.
    for (bool visible : {true, false}) {
        KVUserDefaults::instance().setStatusBarVisible(visible);
        container->layoutSubviews();
        EXPECT_EQ(container->scrollView()->geometry(), QRect(0, 0, 200, visible ? 282 : 300)) << visible;
        // Hidden, the bar's rectangle keeps the full width and sits on the bottom edge at y = 300
        // with height 0, rather than being a null rectangle.
        EXPECT_EQ(container->statusBarRectForBounds(container->rect()),
                  QRect(0, visible ? 282 : 300, 200, visible ? 18 : 0));
    }
    EXPECT_EQ(controller.tabBarItem()->button()->toolTip(), QStringLiteral("Project"));
}

// Focus changes the colours in the key window alone. The last two rows of the table are equal, so
// a window that is not key shows the same greys with or without the focus.
TEST(KVNavigatorOutlineView, SelectionColoursFollowTheWindowAndTheFocus) {
    const struct {
        bool key, focus;
        QRgb top, bottom, line;
    } cases[] = {
        {true, true, 0x9BB4CE, 0x708AB4, 0x94AEC3},
        {true, false, 0xAFBED8, 0x8296B9, 0xA2AFCC},
        {false, true, 0xC2C2C2, 0x9C9C9C, 0xA8A8A8},
        {false, false, 0xC2C2C2, 0x9C9C9C, 0xA8A8A8},
    };
    for (const auto& c : cases) {
        const KVNavigatorOutlineView::SelectionColors colors =
            KVNavigatorOutlineView::selectionColors(c.key, c.focus);
        // QColor::rgb() sets the top byte to the alpha, while the table holds plain 24-bit values.
        // The mask removes it: 0xFF9BB4CE becomes 0x9BB4CE.
        EXPECT_EQ(colors.top.rgb() & 0xFFFFFF, c.top);
        EXPECT_EQ(colors.bottom.rgb() & 0xFFFFFF, c.bottom);
        EXPECT_EQ(colors.line.rgb() & 0xFFFFFF, c.line);
    }
}

// One pixel of the painted row is compared with the two ends of the gradient. This covers the
// painting itself, where the test above covers just the choice of colours.
TEST_F(KVFilesystemViewControllerTest, ASelectedRowIsPaintedWithTheSelectionGradient) {
    controller.view()->resize(300, 400);
    controller.view()->show();
    controller.selectItemAtPath(at("util.py"));
    QTreeView* outline = controller.outlineView();
    // visualRect() answers in viewport coordinates, the same ones the grabbed image uses, so the
    // row's centre can serve directly as a pixel position.
    const QRect row = outline->visualRect(controller.model()->indexForItem(item("util.py")));
    const QImage image = outline->viewport()->grab().toImage();
    // Near the right edge, away from the text: the gradient's colours (inactive window here).
    const QColor colour = image.pixelColor(outline->viewport()->width() - 3, row.center().y());
    const KVNavigatorOutlineView::SelectionColors colors =
        KVNavigatorOutlineView::selectionColors(false, false);
    // The gradient darkens from top to bottom, here from 0xC2 = 194 to 0x9C = 156. A pixel halfway
    // down must lie between the two, and the exact value is left open because it depends on the
    // row's height.
    EXPECT_LE(colour.red(), colors.top.red());
    EXPECT_GE(colour.red(), colors.bottom.red());
    EXPECT_EQ(colour.red(), colour.green()); // grey, not the style's own highlight
}

namespace {
// A window that answers the unsaved-text question for one chosen path. It takes the place of the
// fixture's window as delegate for a single test.
class DirtyWindow : public FakeWindow {
public:
    // Compared as a plain string, so it must be spelled the way the rows spell their full paths.
    // The test builds it with at() for that reason.
    QString dirtyPath;
    bool filesystemViewControllerIsItemDirtyAtPath(KVFilesystemViewController* controller,
                                                   const QString& path) override {
        EXPECT_EQ(controller, nullptr); // the row asks on its own
        return path == dirtyPath;
    }
};
} // namespace

// Icons are compared as rendered images, one row with unsaved text against one without. The test
// then renames through the model, which must reach the disk.
TEST_F(KVFilesystemViewControllerTest, RowsEditOnlyTheNameAndDarkenTheIconOfUnsavedFiles) {
    DirtyWindow dirty;
    // The second window needs the fixture's project file before it becomes the delegate, so that
    // the two windows differ in the unsaved answer and not in the project.
    dirty.projectFile = window.projectFile;
    dirty.dirtyPath = at("util.py");
    controller.setDelegate(&dirty);
    KVFilesystemOutlineModel* model = controller.model();
    const QModelIndex util = model->indexForItem(item("util.py"));
    EXPECT_EQ(model->data(util, Qt::EditRole), QStringLiteral("util.py"));
    EXPECT_EQ(model->data(util, Qt::ToolTipRole), at("util.py"));
    // QIcon has no equality operator, so each icon is rendered at 16 and the images are compared.
    const QImage plain = KVIconForFilePath(at("util.py")).pixmap(16).toImage();
    const QImage shown = model->data(util, Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    EXPECT_NE(plain, shown);
    const QImage other = model->data(model->indexForItem(item("main.py")), Qt::DecorationRole)
                             .value<QIcon>()
                             .pixmap(16)
                             .toImage();
    // main.py is not the dirty path, so its icon must match the plain one pixel for pixel. That
    // shows the darkening depends on the answer for that path.
    EXPECT_EQ(KVIconForFilePath(at("main.py")).pixmap(16).toImage(), other);

    // An edit through the model renames on disk.
    EXPECT_TRUE(model->setData(util, QStringLiteral("helpers.py"), Qt::EditRole));
    EXPECT_TRUE(QFileInfo::exists(at("helpers.py")));
    EXPECT_FALSE(model->flags(model->indexForItem(controller.sourceDirItem())) & Qt::ItemIsEditable);
    // `dirty` is a local and is destroyed before the fixture's controller, so the delegate has to
    // go back to the fixture's window first.
    controller.setDelegate(&window);
}

// The row starts at (10, 20) rather than at the origin, so a function that forgets to add the
// row's own offset fails here.
TEST(KVFilesystemItemCell, PlacesIconsAndNamesForFileAndProjectRows) {
    const QRect row(10, 20, 200, 28);
    struct Case {
        const char* name;
        QRect (*rectFor)(const QRect&);
        QRect expected;
    };
    // The icon starts 5 in from the row's left, at 10 + 5 = 15. The project icon also stands (28 -
    // 22) / 2 = 3 down, which centres it. Each name runs to the row's right edge: 35 + 175, 41 +
    // 169 and 33 + 177 all give 210.
    const Case cases[] = {
        {"icon", &KVFilesystemItemCell::imageRectForBounds, QRect(15, 20, 16, 16)},
        {"project icon", &KVFilesystemItemCell::projectImageRectForBounds, QRect(15, 23, 22, 22)},
        {"name", &KVFilesystemItemCell::titleRectForBounds, QRect(35, 22, 175, 25)},
        {"project name", &KVFilesystemItemCell::projectTitleRectForBounds, QRect(41, 27, 169, 25)},
        {"edited name", &KVFilesystemItemCell::editRectForBounds, QRect(33, 22, 177, 25)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rectFor(row), c.expected) << c.name;
    EXPECT_EQ(KVFilesystemItemCell::projectItemCellHeight(), 28);
    // Bold comes with the first flag and not with the second, as this line and the next show
    // together.
    EXPECT_TRUE(KVFilesystemItemCell::textStyle(QPalette(), true, false).font.bold());
    EXPECT_FALSE(KVFilesystemItemCell::textStyle(QPalette(), false, true).font.bold());
    EXPECT_EQ(KVFilesystemItemCell::textStyle(QPalette(), false, false).font.pixelSize(), 11);
}

namespace {

// The row of `index` drawn by the navigator's cell on white, `width` wide.
QImage drawnRow(const QModelIndex& index, int height) {
    QImage image(240, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and inkedColumns() counts whatever is not opaque white,
    // so the fill must come before the painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, height);
    // Enabled but not selected: a selection background would count as ink in the columns that have
    // to stay empty.
    option.state = QStyle::State_Enabled;
    KVFilesystemItemCell().paint(&painter, option, index);
    return image;
}

// The columns of `image` within [from, to) that hold anything but white.
int inkedColumns(const QImage& image, int from, int to) {
    // `to` must not exceed the image's width, because QImage::pixel() needs a valid position. The
    // callers stay at 60 or below in an image 240 wide.
    int count = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                ++count;
                // One inked pixel settles the column, so the result is at most to - from.
                break;
            }
    return count;
}

} // namespace

// The drawn rows are checked by counting inked columns in the places the cell's geometry gives:
// margin, icon, gap and name. The second half shows the real outline and opens its editor.
TEST_F(KVFilesystemViewControllerTest, RowsDrawTheirIconBeforeTheirNameAndTheProjectRowTheProjectsIcon) {
    KVFilesystemOutlineModel* model = controller.model();
    const QModelIndex project = model->indexForItem(controller.sourceDirItem());
    // For the project row this role gives the project's name, for a file row the full path.
    EXPECT_EQ(model->data(project, KVFilesystemItemCell::ObjectValueRole), QStringLiteral("Demo"));
    const QModelIndex file = model->indexForItem(item("util.py"));
    EXPECT_EQ(model->data(file, KVFilesystemItemCell::ObjectValueRole), at("util.py"));

    // With the row at x = 0, the 22-wide icon covers columns 5 to 26 and the name starts at 31, so
    // columns 27 to 30 stay white.
    const QImage projectRow = drawnRow(project, 28);
    EXPECT_EQ(inkedColumns(projectRow, 0, 5), 0);
    EXPECT_GT(inkedColumns(projectRow, 5, 27), 10) << "the 22-point project icon";
    EXPECT_GT(inkedColumns(projectRow, 31, 60), 5) << "the project's name";
    EXPECT_EQ(inkedColumns(projectRow, 27, 31), 0);

    // The file icon is 16 wide, so it ends before column 21 and the name starts at 25. A height of
    // 18 leaves room for the whole icon.
    const QImage fileRow = drawnRow(file, 18);
    EXPECT_EQ(inkedColumns(fileRow, 0, 5), 0);
    EXPECT_GT(inkedColumns(fileRow, 5, 21), 6) << "the 16-point file icon";
    EXPECT_EQ(inkedColumns(fileRow, 21, 25), 0);
    // A lower bound and not an exact count, because the strokes depend on the font.
    EXPECT_GT(inkedColumns(fileRow, 25, 60), 5) << "the file's name";

    // The project row stands taller; a rename edits the name where it is drawn.
    controller.view()->resize(300, 400);
    controller.view()->show();
    QTreeView* outline = controller.outlineView();
    EXPECT_EQ(outline->visualRect(project).height(), 28);
    const QRect rect = outline->visualRect(file);
    outline->setCurrentIndex(file);
    outline->edit(file);
    // Item views make their editors children of the viewport, so that is where the line edit is
    // found.
    auto* editor = outline->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("util.py"));
    // The editor starts 2 before the drawn name, at 23 instead of 25, as the geometry test has it:
    // 33 - 10 = 23.
    EXPECT_EQ(editor->geometry().left(), rect.left() + 23);
}

// A link that leads back to itself, alone or through another, or to nothing, opens nothing: its
// row stands as tall as the others and its icon says which it is.
TEST_F(KVFilesystemViewControllerTest, RowsOfLinksThatLeadNowhereStandAsTallAsOthersWithTheirOwnIcons) {
    // Rendered at 16 in the same way as the rows' icons below, so that the images can be compared
    // directly.
    const auto image = [](const char* name) {
        return QIcon(platform::imageNamed(QString::fromLatin1(name))).pixmap(16).toImage();
    };
    const QImage loop = image("LinkLoop");
    const QImage broken = image("LinkBroken");
    // A null image is the table's mark for an ordinary icon. If this resource were missing, null
    // would equal null and alias.py would be expected to be a loop, so the test stops here
    // instead.
    ASSERT_FALSE(loop.isNull());
    ASSERT_FALSE(broken.isNull());
    const struct {
        const char* name;
        const char* target;
        QImage icon; // none: the icon of what the link leads to
    } links[] = {
        {"self", "self", loop},
        {"ping", "pong", loop},
        {"pong", "ping", loop},
        {"gone", "missing", broken},
        {"alias.py", "util.py", QImage()},
        {"folder", "pkg", QImage()},
    };
    // The targets are relative and so resolve in the links' own folder. A symbolic link can be
    // made before its target exists, which lets ping point to pong first.
    for (const auto& link : links)
        ASSERT_TRUE(QFile::link(QString::fromLatin1(link.target), at(link.name)));
    controller.reloadData();
    controller.view()->resize(300, 500);
    controller.view()->show();
    QTreeView* outline = controller.outlineView();
    KVFilesystemOutlineModel* model = controller.model();
    // An ordinary file's row is the yardstick for the height, so no fixed number has to follow the
    // font.
    const int rowHeight = outline->visualRect(model->indexForItem(item("util.py"))).height();
    ASSERT_GE(rowHeight, KVFilesystemItemCell::preferredIconSize().height());
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const KVFilesystemItemRef row = item(link.name);
        ASSERT_NE(row, nullptr);
        // The expected kind is read off the icon. The null image of alias.py and folder equals
        // neither `loop` nor `broken`, so both answers must be false for them.
        EXPECT_EQ(row->isLinkLoop(), link.icon == loop);
        EXPECT_EQ(row->isBrokenLink(), link.icon == broken);
        const QModelIndex index = model->indexForItem(row);
        EXPECT_EQ(outline->visualRect(index).height(), rowHeight);
        const QImage icon = model->data(index, Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
        if (!link.icon.isNull())
            EXPECT_EQ(icon, link.icon);
        else
            EXPECT_TRUE(icon != loop && icon != broken);
        // The icon is drawn in the row's icon place, the name after it.
        const QImage drawn = drawnRow(index, rowHeight);
        EXPECT_GT(inkedColumns(drawn, 5, 21), 6);
        EXPECT_GT(inkedColumns(drawn, 25, 60), 5);
    }
    controller.view()->hide();
}

// A folder whose name ends in ".py", or a link to a folder so named, is drawn as a folder or a
// link to one is, not as a Python file.
TEST_F(KVFilesystemViewControllerTest, AFolderNamedLikeAPythonFileHasTheFolderIcon) {
    ASSERT_TRUE(QDir().mkdir(at("tools.py")));
    // Two links to the same folder, one with a Python name and one without. The second supplies
    // the icon that the first must have.
    ASSERT_TRUE(QFile::link(QStringLiteral("pkg"), at("linked.py")));
    ASSERT_TRUE(QFile::link(QStringLiteral("pkg"), at("linked")));
    controller.reloadData();
    KVFilesystemOutlineModel* model = controller.model();
    // Gives a null image when there is no such row, which the check on the expected icon below
    // turns into a failure.
    const auto iconOf = [&](const char* name) {
        const KVFilesystemItemRef row = item(name);
        return row ? model->data(model->indexForItem(row), Qt::DecorationRole)
                         .value<QIcon>()
                         .pixmap(16)
                         .toImage()
                   : QImage();
    };
    const QImage file = iconOf("util.py");
    // Each oddly named row is paired with a plainly named one of the same kind, folder with folder
    // and link with link, so no icon has to be named here.
    const struct {
        const char* name;
        const char* drawnAs;
    } rows[] = {{"tools.py", "pkg"}, {"linked.py", "linked"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage expected = iconOf(row.drawnAs);
        ASSERT_FALSE(expected.isNull());
        // If the folder's icon looked like the Python file's, the comparison after this would
        // prove nothing.
        ASSERT_NE(expected, file);
        EXPECT_EQ(iconOf(row.name), expected);
    }
}

TEST_F(KVFilesystemViewControllerTest, TheTopBarShowsTheCurrentFolderAndOffersTheActionMenu) {
    KVFilesystemNavBar* bar = controller.navBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mainBgGradient(), ZRGradientFromRGBValues(0xEEEEEE, 0xCCCCCC));
    EXPECT_EQ(bar->nonMainBgGradient(), ZRGradientFromRGBValues(0xEFEFEF, 0xDDDDDD));
    EXPECT_EQ(bar->mainBottomBevelColor(), ZRColorFromRGBValue(0x999999));
    EXPECT_EQ(bar->nonMainBottomBevelColor(), ZRColorFromRGBValue(0xAAAAAA));
    // An invalid QColor and, in the next check, an empty optional are the values that stand for no
    // colour and no gradient.
    EXPECT_FALSE(bar->mainTopBorderColor().isValid());
    EXPECT_FALSE(bar->hiBgGradient().has_value());

    controller.view()->resize(240, 300);
    controller.view()->show();
    EXPECT_EQ(bar->geometry().top(), 0);
    // QRect::bottom() is top + height - 1, so the first row below the bar is one further. For
    // example, a bar 20 high has its bottom at 19 and the outline starts at 20.
    EXPECT_EQ(controller.outlineView()->geometry().top(), bar->geometry().bottom() + 1);
    EXPECT_EQ(controller.navPopUpButton()->text(), QStringLiteral("src"));
    EXPECT_EQ(controller.actionPopUpButton()->menu(), controller.actionPopUpButtonMenu());
    // The button's text must follow the change of folder with no further call.
    controller.changeDir(dir.filePath(QStringLiteral("src2")));
    EXPECT_EQ(controller.navPopUpButton()->text(), QStringLiteral("src2"));
}
