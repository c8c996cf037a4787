// The generated Data folder: every file the programs open, the sizes and shapes the
// drawing code relies on, the button pictures of the command table, templates and cursors.

#include "platform/jpeg.h"
#include "platform/paths.h"
#include "store/database.h"
#include "tests/support/fixture.h"
#include "widgets/animatedcursor.h"

#include <QFile>
#include <QIcon>
#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Names are relative to the generated folder and may carry a subfolder, as in Menu1/mnubtMask.jpg.
QString dataPath(const QString& name) {
    return joinPath(test::generatedDataFolder(), name);
}
QImage picture(const QString& name) {
    return readJpeg(dataPath(name));
}

// Takes the strongest channel, not a weighted grey, so a saturated blue such as (0, 0, 255) counts
// as fully bright. The rim checks need this because the normal frames are mostly blue.
int brightest(QRgb p) {
    return std::max({qRed(p), qGreen(p), qBlue(p)});
}
// All three channels must be below 127. Together with isLight this leaves a gap: mid greys and
// saturated colours are neither dark nor light, so "not light" is a weaker claim than "dark".
bool isDark(QRgb p) {
    return qRed(p) < 127 && qGreen(p) < 127 && qBlue(p) < 127;
}
bool isLight(QRgb p) {
    return qRed(p) > 128 && qGreen(p) > 128 && qBlue(p) > 128;
}

// A file that cannot be opened gives the same empty array as an empty file. The callers look for
// required content, so both cases fail there.
QByteArray bytesOf(const QString& name) {
    QFile f(dataPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The kind is 'b' for the normal picture or 'w' for the lit one: page 0, button 1, 'b' gives
// Menu1/mnubt01b.jpg.
QString menu1Button(int page, int button, char kind) {
    return QStringLiteral("Menu1/mnubt%1%2%3.jpg").arg(page).arg(button).arg(QChar(kind));
}

// Indexed by level, 0 to 3. The marked and the normal frame of a level share one size.
const QSize FrameSizes[4] = {{15, 11}, {44, 34}, {133, 102}, {400, 306}};
// Level 0 has no pictogram, so its entry is a default, invalid QSize that only keeps the index
// equal to the level. Loops over this table start at 1.
const QSize PictogramSizes[4] = {{}, {43, 33}, {130, 100}, {391, 299}};

} // namespace

TEST(DataFolder, HoldsEveryFileTheProgramsOpen) {
    QStringList files = {"navigator.jpg", "Attack.ani",  "Move2.ani",  "Favorites.ico",
                         "Autorun.dat",   "Setting.dat", "Help.htm",   "New.bas",
                         "Index.doc",     "Mask.jpg",    "g.htm",      "About.jpg",
                         "Setup.jpg",     "Skull.jpg",   "TestFon.jpg"};
    // The first digit is 0 for the normal and 1 for the marked frame, the second is the level:
    // frame00 to frame13, eight files.
    for (int m = 0; m <= 1; ++m)
        for (int l = 0; l <= 3; ++l)
            files << QStringLiteral("frame%1%2.jpg").arg(m).arg(l);
    for (int l = 1; l <= 3; ++l)
        files << QStringLiteral("Clear%1.jpg").arg(l);
    for (const char* name : {"MenuFon1", "MenuFon2", "MenuMask", "mnubtMask", "mnubtbackb",
                             "mnubtbackw", "mnubtdefaultb", "mnubtdefaultw"})
        files << QStringLiteral("Menu1/%1.jpg").arg(QLatin1String(name));
    for (const char* name : {"MenuFon", "MenuMask", "ButtonMask"})
        files << QStringLiteral("Menu2/%1.jpg").arg(QLatin1String(name));
    for (int n = 0; n < 3; ++n)
        files << QStringLiteral("Menu2/button%1b.jpg").arg(n)
              << QStringLiteral("Menu2/button%1w.jpg").arg(n);

    // A missing file ends the test at once, while a picture that cannot be decoded is reported and
    // the loop goes on. Only names ending in .jpg are decoded; for Autorun.dat and Setting.dat
    // this existence check is the only one here.
    for (const QString& file : files) {
        ASSERT_TRUE(fileExists(dataPath(file))) << file;
        if (file.endsWith(QStringLiteral(".jpg"))) {
            EXPECT_FALSE(picture(file).isNull()) << file;
        }
    }
}

TEST(DataFolder, FramesAndMasksHaveTheSizesOfTheirLevels) {
    for (int l = 0; l <= 3; ++l) {
        EXPECT_EQ(picture(QStringLiteral("frame0%1.jpg").arg(l)).size(), FrameSizes[l]) << l;
        EXPECT_EQ(picture(QStringLiteral("frame1%1.jpg").arg(l)).size(), FrameSizes[l]) << l;
    }
    for (int l = 1; l <= 3; ++l)
        EXPECT_EQ(picture(QStringLiteral("Clear%1.jpg").arg(l)).size(), PictogramSizes[l]) << l;
    // The editor mask has the size of Clear3 and the navigator shape that of frame03. Later tests
    // compare these pairs pixel by pixel with one set of coordinates and rely on this.
    EXPECT_EQ(picture(QStringLiteral("Mask.jpg")).size(), PictogramSizes[3]);
    EXPECT_EQ(picture(QStringLiteral("navigator.jpg")).size(), FrameSizes[3]);
}

TEST(DataFolder, MarkedFramesAreGoldAndNormalOnesBlueAtEveryLevel) {
    for (int l = 0; l <= 3; ++l) {
        for (int m = 0; m <= 1; ++m) {
            const QImage frame = picture(QStringLiteral("frame%1%2.jpg").arg(m).arg(l));
            // The sums run over the whole picture, background included. An unreadable picture has
            // no pixels, leaves both sums at 0 and fails, as 0 is not greater than 0.
            qint64 red = 0, blue = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    red += qRed(frame.pixel(x, y));
                    blue += qBlue(frame.pixel(x, y));
                }
            if (m == 1)
                EXPECT_GT(red, blue * 2) << "marked frame of level " << l;
            else
                EXPECT_GT(blue, red * 2) << "normal frame of level " << l;
        }
    }
}

// Drawn centred on its frame, the hole of a Clear mask must keep the bright rim, or a
// pictogram would cut the sphere's outline away.
TEST(DataFolder, PictogramHoleLiesInsideTheSphereRim) {
    for (int l = 1; l <= 3; ++l) {
        const QImage frame = picture(QStringLiteral("frame0%1.jpg").arg(l));
        const QImage mask = picture(QStringLiteral("Clear%1.jpg").arg(l));
        // Offset of the mask when centred on the frame, rounded down: level 3 gives (400 - 391) /
        // 2 = 4 and (306 - 299) / 2 = 3, while level 1 gives 0 and 0.
        const int dx = (frame.width() - mask.width()) / 2,
                  dy = (frame.height() - mask.height()) / 2;
        // The rim is found relative to the brightest pixel of the frame itself, so the test holds
        // for any overall brightness. With a peak of 240, pixels from 180 up count as rim.
        int peak = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                peak = std::max(peak, brightest(frame.pixel(x, y)));
        int rimPixels = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                if (brightest(frame.pixel(x + dx, y + dy)) < peak * 3 / 4)
                    continue;
                ++rimPixels;
                // Light parts of the mask keep the frame and dark parts are the hole, so the mask
                // must be light wherever the frame shows its rim.
                ASSERT_GT(brightest(mask.pixel(x, y)), 150)
                    << "level " << l << ": the hole covers the rim at " << x << "," << y;
            }
        // Without this count a frame with no bright pixel under the mask would pass, since the
        // check in the loop would never run.
        EXPECT_GT(rimPixels, 0) << l;
        EXPECT_TRUE(isDark(mask.pixel(mask.width() / 2, mask.height() / 2))) << l;
        EXPECT_TRUE(isLight(mask.pixel(0, 0))) << l;
    }
}

// What the pictogram editor lets the user paint is exactly what the navigator shows.
TEST(DataFolder, EditorMaskIsTheInverseOfTheCentreHole) {
    const QImage editor = picture(QStringLiteral("Mask.jpg"));
    const QImage hole = picture(QStringLiteral("Clear3.jpg"));
    EXPECT_TRUE(isLight(editor.pixel(editor.width() / 2, editor.height() / 2)));
    EXPECT_TRUE(isDark(editor.pixel(0, 0)));
    // For an exact inverse the two greens add up to 255 and the difference is 0; two white pixels
    // would give 255. The largest difference counts, so a single pixel off by 90 or more fails the
    // test.
    int worst = 0;
    for (int y = 0; y < editor.height(); ++y)
        for (int x = 0; x < editor.width(); ++x)
            worst = std::max(worst,
                             std::abs(qGreen(editor.pixel(x, y)) + qGreen(hole.pixel(x, y)) - 255));
    EXPECT_LT(worst, 90);
}

TEST(DataFolder, NavigatorShapeMatchesTheCentreSphere) {
    const QImage shape = picture(QStringLiteral("navigator.jpg"));
    const QImage frame = picture(QStringLiteral("frame03.jpg"));
    const int cx = shape.width() / 2, cy = shape.height() / 2;
    EXPECT_TRUE(isLight(shape.pixel(cx, cy)));
    for (QPoint corner : {QPoint(0, 0), QPoint(shape.width() - 1, shape.height() - 1)})
        EXPECT_FALSE(isLight(shape.pixel(corner)));

    // Along each axis the light shape ends where the sphere's bright rim ends.
    struct Ray {
        // One step along an axis, in pixels; one of the two is always 0.
        int dx, dy;
    };
    for (Ray ray : {Ray{1, 0}, Ray{-1, 0}, Ray{0, 1}, Ray{0, -1}}) {
        // Both ends hold the last step that matched, not the first break, so darker pixels nearer
        // the centre do not shorten them.
        int shapeEnd = 0, rimEnd = 0, grey = 0;
        // The loop has no condition of its own and ends at the picture's border. Checking against
        // the shape alone is enough because frame03 has the same size.
        for (int t = 0;; ++t) {
            const int x = cx + ray.dx * t, y = cy + ray.dy * t;
            if (x < 0 || y < 0 || x >= shape.width() || y >= shape.height())
                break;
            const QRgb s = shape.pixel(x, y);
            if (isLight(s))
                shapeEnd = t;
            // Counts in-between greys on the way out. A hard edge leaves at most two per ray; more
            // means the outline is blurred.
            if (brightest(s) > 50 && brightest(s) < 205)
                ++grey;
            if (brightest(frame.pixel(x, y)) > 128)
                rimEnd = t;
        }
        // The outline and the rim may differ by 4 pixels: ends at 180 and 183 pass, 180 and 185 do
        // not.
        EXPECT_NEAR(shapeEnd, rimEnd, 4) << ray.dx << "," << ray.dy;
        EXPECT_LE(grey, 2) << "soft edge along " << ray.dx << "," << ray.dy;
    }
}

TEST(DataFolder, ButtonMasksAreDarkInsideAndLightAround) {
    for (const char* name : {"Menu1/mnubtMask.jpg", "Menu2/ButtonMask.jpg"}) {
        const QImage mask = picture(QString::fromLatin1(name));
        EXPECT_TRUE(isDark(mask.pixel(mask.width() / 2, mask.height() / 2))) << name;
        EXPECT_FALSE(isDark(mask.pixel(0, 0))) << name;
        EXPECT_FALSE(isDark(mask.pixel(mask.width() - 1, mask.height() - 1))) << name;
    }
}

// The program falls back to the default pair unless both pictures of a button exist;
// buttons whose command does nothing show the default.
TEST(DataFolder, EveryButtonWithACommandHasBothOfItsPictures) {
    // Command 35 is page 3, button 4, as 3 * 10 + 4 + 1 = 35.
    const QList<int> idle = {35};
    for (int page = 0; page <= 3; ++page)
        for (int button = 1; button <= 6; ++button) {
            // Commands run from 2 to 7 on page 0, 12 to 17 on page 1, and so on up to 37.
            const int command = page * 10 + button + 1;
            const bool normal = fileExists(dataPath(menu1Button(page, button, 'b')));
            const bool lit = fileExists(dataPath(menu1Button(page, button, 'w')));
            // The comparison works both ways: a button with a command must have its picture, and
            // an idle one must have none, or it would no longer show the default.
            EXPECT_EQ(normal, !idle.contains(command)) << "command " << command;
            EXPECT_EQ(lit, !idle.contains(command)) << "command " << command;
        }
}

// A button picture is ORed over its punched-out mask: outside the shape it must be black,
// and it must have the mask's size, since both are drawn into the same rectangle.
TEST(DataFolder, ButtonPicturesAreBlackOutsideTheirShape) {
    struct Set {
        QString mask;
        QStringList pictures;
    };
    Set menu1{QStringLiteral("Menu1/mnubtMask.jpg"), {}};
    for (const char* name : {"mnubtback", "mnubtdefault"})
        for (char kind : {'b', 'w'})
            menu1.pictures
                << QStringLiteral("Menu1/%1%2.jpg").arg(QLatin1String(name)).arg(QChar(kind));
    // Pictures that do not exist are skipped here, because the test of the command table decides
    // which ones must.
    for (int page = 0; page <= 3; ++page)
        for (int button = 1; button <= 6; ++button)
            for (char kind : {'b', 'w'})
                if (fileExists(dataPath(menu1Button(page, button, kind))))
                    menu1.pictures << menu1Button(page, button, kind);
    Set menu2{QStringLiteral("Menu2/ButtonMask.jpg"), {}};
    for (int n = 0; n < 3; ++n)
        menu2.pictures << QStringLiteral("Menu2/button%1b.jpg").arg(n)
                       << QStringLiteral("Menu2/button%1w.jpg").arg(n);

    for (const Set& set : {menu1, menu2}) {
        const QImage mask = picture(set.mask);
        for (const QString& name : set.pictures) {
            const QImage button = picture(name);
            // The loops below read both pictures at the mask's coordinates, so a wrong size has to
            // stop the test first.
            ASSERT_EQ(button.size(), mask.size()) << name;
            int outside = 0;
            for (int y = 0; y < mask.height(); ++y)
                for (int x = 0; x < mask.width(); ++x)
                    if (brightest(mask.pixel(x, y)) > 200)
                        outside = std::max(outside, brightest(button.pixel(x, y)));
            EXPECT_LT(outside, 60) << name;
        }
    }
}

// The background is ORed onto the navigator after the menu mask: it must be black where
// the mask keeps the navigator, and every button must sit on the menu's shape.
TEST(DataFolder, MenusStayInsideTheirMasks) {
    struct Menu {
        QString folder;
        QStringList backgrounds;
        QString buttonMask;
        // Top left corners of the button mask, in pixels of the menu mask.
        std::vector<QPoint> buttons;
    };
    // In Menu1 the first position is the middle button; the other six go clockwise around it,
    // starting at the right.
    const Menu menus[] = {
        {QStringLiteral("Menu1"),
         {QStringLiteral("MenuFon1.jpg"), QStringLiteral("MenuFon2.jpg")},
         QStringLiteral("mnubtMask.jpg"),
         {{298, 222}, {428, 222}, {365, 312}, {231, 310}, {172, 221}, {237, 131}, {362, 132}}},
        {QStringLiteral("Menu2"),
         {QStringLiteral("MenuFon.jpg")},
         QStringLiteral("ButtonMask.jpg"),
         {{86, 35}, {54, 80}, {121, 79}}},
    };
    for (const Menu& menu : menus) {
        const QImage mask = picture(menu.folder + QStringLiteral("/MenuMask.jpg"));
        for (const QString& name : menu.backgrounds) {
            const QImage background = picture(menu.folder + u'/' + name);
            ASSERT_EQ(background.size(), mask.size()) << name;
            int outside = 0;
            for (int y = 0; y < mask.height(); ++y)
                for (int x = 0; x < mask.width(); ++x)
                    if (brightest(mask.pixel(x, y)) > 200)
                        outside = std::max(outside, brightest(background.pixel(x, y)));
            EXPECT_LT(outside, 40) << name;
        }
        const QImage shape = picture(menu.folder + u'/' + menu.buttonMask);
        for (QPoint at : menu.buttons)
            for (int y = 0; y < shape.height(); ++y)
                for (int x = 0; x < shape.width(); ++x)
                    if (isDark(shape.pixel(x, y))) {
                        // Only the dark pixels of the button mask are tested, so the light corners
                        // of its rectangle may reach past the menu's shape.
                        ASSERT_TRUE(isDark(mask.pixel(at.x() + x, at.y() + y)))
                            << menu.folder.toStdString() << " button at " << at.x() << ","
                            << at.y();
                    }
    }
}

TEST(DataFolder, MarkedMenuBackgroundIsGold) {
    const QImage normal = picture(QStringLiteral("Menu1/MenuFon1.jpg"));
    const QImage marked = picture(QStringLiteral("Menu1/MenuFon2.jpg"));
    // Warmth is red minus blue, summed over every second pixel in both directions. A gold (200,
    // 150, 50) adds 150, a blue (30, 60, 200) takes away 170, and black or grey changes nothing.
    qint64 normalWarmth = 0, markedWarmth = 0;
    for (int y = 0; y < normal.height(); y += 2)
        for (int x = 0; x < normal.width(); x += 2) {
            normalWarmth += qRed(normal.pixel(x, y)) - qBlue(normal.pixel(x, y));
            // Reads the marked picture at the normal one's coordinates, which needs equal sizes;
            // the mask test holds both to the size of MenuMask.
            markedWarmth += qRed(marked.pixel(x, y)) - qBlue(marked.pixel(x, y));
        }
    EXPECT_LT(normalWarmth, 0);
    EXPECT_GT(markedWarmth, 0);
}

TEST(DataFolder, TemplateDatabaseHoldsOnlyTheRoot) {
    auto db = Database::open(dataPath(QStringLiteral("New.bas")));
    // ObjectID is column 0, so ConnectObject1 to ConnectObject6 sit at the columns 1 to 6 that the
    // loop below uses.
    Statement rows(*db, QStringLiteral("SELECT ObjectID, ConnectObject1, ConnectObject2, "
                                       "ConnectObject3, ConnectObject4, ConnectObject5, "
                                       "ConnectObject6 FROM Main"));
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.text(0), QStringLiteral("1"));
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(rows.text(k), QStringLiteral("0")) << k;
    // The second step finds nothing, which proves that the root is the only row.
    EXPECT_FALSE(rows.step());
    for (const char* table : {"AlphabeticalaIndex", "Questions"}) {
        // SQL cannot bind a table name as a parameter, so it is put into the text; the names come
        // from the fixed list above.
        Statement count(*db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.integer(0), 0) << table;
    }
}

TEST(DataFolder, CursorsAndIconLoad) {
    const AnimatedCursor attack = readAniCursor(dataPath(QStringLiteral("Attack.ani")));
    const AnimatedCursor move = readAniCursor(dataPath(QStringLiteral("Move2.ani")));
    for (const AnimatedCursor* c : {&attack, &move}) {
        // More than one frame makes it an animation. These two checks must stop the test, since
        // the code below indexes both lists by frame and reads frame 0.
        ASSERT_GT(c->frames.size(), 1u);
        ASSERT_EQ(c->delaysMs.size(), c->frames.size());
        for (size_t i = 0; i < c->frames.size(); ++i) {
            EXPECT_EQ(c->frames[i].pixmap().size(), QSize(32, 32));
            EXPECT_GT(c->delaysMs[i], 0);
        }
    }
    // The target points with its middle, the arrow with its tip.
    EXPECT_EQ(attack.frames[0].hotSpot(), QPoint(16, 16));
    // The tip lies near the top left corner of the 32 by 32 picture, within the first four pixels
    // each way.
    EXPECT_LT(move.frames[0].hotSpot().x(), 4);
    EXPECT_LT(move.frames[0].hotSpot().y(), 4);

    const QIcon icon(dataPath(QStringLiteral("Favorites.ico")));
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

TEST(DataFolder, TextsAreWellFormed) {
    // RTF is 7-bit text: Cyrillic must come as escapes, and the groups must close.
    const QByteArray rtf = bytesOf(QStringLiteral("Index.doc"));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    // The final depth alone would accept "}{", which ends at 0 but closes a group before opening
    // one. There the lowest depth is -1, so both values are checked.
    int depth = 0, lowest = 0;
    for (char c : rtf) {
        // The cast matters where char is signed: a byte such as 0xCF would be negative there and
        // slip under 0x80.
        ASSERT_LT(uchar(c), 0x80);
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        lowest = std::min(lowest, depth);
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(lowest, 0);

    for (const char* page : {"Help.htm", "g.htm"}) {
        const QByteArray html = bytesOf(QString::fromLatin1(page));
        // Accepts the charset with or without a quote before the value, and in either letter case.
        EXPECT_TRUE(html.toLower().contains("charset=\"utf-8\"") ||
                    html.toLower().contains("charset=utf-8"))
            << page;
        // A decoder keeps its error state, so each page gets a new one.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The call only prepares the conversion; assigning to a QString carries it out. With auto
        // here, hasError would be asked before anything was decoded.
        const QString text = utf8(html);
        EXPECT_FALSE(utf8.hasError()) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("</html>"))) << page;
    }
}

// The help page tells every key of the navigator and how the search finds, under the
// headings its table of contents leads to.
TEST(DataFolder, HelpTellsTheKeysAndTheSearch) {
    const QString help = QString::fromUtf8(bytesOf(QStringLiteral("Help.htm")));
    // Each entry must appear in the page character for character, tags and spaces included, so a
    // change to the page's markup may need the same change here. The href and id pairs check that
    // a link and its target both exist.
    for (const char* told :
         {"href=\"#keys\"", "id=\"keys\"", "href=\"#search\"", "id=\"search\"",
          "<kbd>1</kbd> … <kbd>6</kbd>", "<kbd>←</kbd> <kbd>→</kbd>", "<kbd>↑</kbd> <kbd>↓</kbd>",
          "<kbd>Backspace</kbd>", "<kbd>Home</kbd>", "<kbd>Enter</kbd>",
          "<kbd>Shift</kbd>+<kbd>F10</kbd>", "<kbd>Ctrl</kbd>+<kbd>F</kbd>", "<kbd>F1</kbd>",
          "<kbd>Esc</kbd>", "<td class=\"b\">Поиск</td>", "«ё» и «е»"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(told))) << told;
    }
}
