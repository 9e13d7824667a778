// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <set>

#include "shapes/outline_text.h"
#include "shapes/text.h"

using namespace laserpic;
using shapes::Drawing;

namespace {

const QString kOutline = QStringLiteral("DejaVu Sans");

// Outline fonts laid out in this process, as the editor sets them up.
class InProcessOutlineFonts : public ::testing::Environment {
  void SetUp() override { shapes::useOutlineFontsInProcess(); }
};
const auto* const kOutlineFonts = ::testing::AddGlobalTestEnvironment(new InProcessOutlineFonts);

QRectF inkBounds(const Drawing& d) {
  QRectF box;
  for (const auto& s : d)
    for (const QPointF& p : s.points) box |= QRectF(p, QSizeF(1e-9, 1e-9));
  return box;
}

double distanceToStroke(const QPointF& p, const shapes::Stroke& s) {
  double best = 1e18;
  const size_t n = s.points.size();
  for (size_t i = 0; i + (s.closed ? 0 : 1) < n || i == 0; ++i) {
    const QPointF a = s.points[i], ab = s.points[(i + 1) % n] - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, QLineF(p, a + ab * t).length());
    if (i + 1 >= n) break;
  }
  return best;
}

// Whether some line of the letter runs, all along, within a unit of another:
// a thick part drawn as two lines, which a laser shows as one.
bool hasDoubledLine(const Drawing& letter) {
  for (size_t a = 0; a < letter.size(); ++a)
    for (size_t b = 0; b < letter.size(); ++b) {
      if (a == b) continue;
      const auto& pts = letter[a].points;
      bool alongside = true;
      for (size_t i = 0; i < pts.size() && alongside; ++i) {
        const QPointF next = pts[(i + 1) % pts.size()];
        alongside = distanceToStroke(pts[i], letter[b]) <= 1.0 &&
                    distanceToStroke((pts[i] + next) / 2, letter[b]) <= 1.0;
      }
      if (alongside) return true;
    }
  return false;
}

std::vector<QPointF> figureOf(const shapes::FitResult& r) {
  std::vector<QPointF> out;
  for (int i = 0; i < model::kPointCount; ++i) out.push_back(QPointF(r.x[i], r.y[i]));
  return out;
}

TEST(Text, LetterOIsOneClosedLoop) {
  const shapes::TextDrawing d = shapes::textDrawing(QStringLiteral("O"));
  ASSERT_TRUE(d.ok) << d.error.toStdString();
  ASSERT_EQ(d.drawing.size(), 1u);
  EXPECT_TRUE(d.drawing[0].closed);

  // A loop needs no join: the walk is the letter once around.
  const shapes::TextFigure f = shapes::textFigure(QStringLiteral("O"));
  ASSERT_TRUE(f.ok);
  double perimeter = 0;
  for (size_t i = 0; i < f.fit.walk.size(); ++i)
    perimeter += QLineF(f.fit.walk[i], f.fit.walk[(i + 1) % f.fit.walk.size()]).length();
  EXPECT_NEAR(f.fit.walkLength, perimeter, 1e-6);
  EXPECT_TRUE(f.warnings.isEmpty()) << f.warnings.join("; ").toStdString();
}

TEST(Text, OutlineLettersKeepTheirHoles) {
  const struct {
    const char* text;
    size_t loops;
  } cases[] = {{"О", 2}, {"А", 2}, {"В", 3}, {"Л", 1}, {"O", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const shapes::TextDrawing d = shapes::textDrawing(QString::fromUtf8(c.text), kOutline);
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    EXPECT_EQ(d.drawing.size(), c.loops);
    for (const auto& s : d.drawing) EXPECT_TRUE(s.closed);
  }
}

TEST(Text, WordsFillTheFieldLetterByLetter) {
  const struct {
    const char* text;
    QString font;
  } cases[] = {
      {"ЛАЗЕР", shapes::kDefaultTextFont},
      {"Laser", shapes::kDefaultTextFont},
      {"ЛАЗЕР", kOutline},
      {"Laser", kOutline},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE((text + " " + c.font).toStdString());
    const shapes::TextFigure f = shapes::textFigure(text, c.font);
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    const std::vector<QPointF> figure = figureOf(f.fit);
    const auto [xMin, xMax] = std::minmax_element(f.fit.x.begin(), f.fit.x.end());
    EXPECT_EQ(*xMin, 2);
    EXPECT_EQ(*xMax, 253);

    // Each letter, laid out alone and placed where the word puts it, holds
    // figure points; and the letters come left to right.
    const shapes::TextDrawing word = shapes::textDrawing(text, c.font);
    const QRectF wordBox = inkBounds(word.drawing);
    const double scale = 251.0 / wordBox.width();
    size_t first = 0;
    double lastLeft = -1;
    for (const QChar letter : text) {
      const shapes::TextDrawing alone = shapes::textDrawing(QString(letter), c.font);
      ASSERT_TRUE(alone.ok);
      const Drawing part(word.drawing.begin() + first, word.drawing.begin() + first + alone.drawing.size());
      first += alone.drawing.size();
      const QRectF box = inkBounds(part);
      const QRectF placed((box.left() - wordBox.left()) * scale + 2, 0, box.width() * scale, 255);
      const int inside = static_cast<int>(
          std::count_if(figure.begin(), figure.end(), [&](const QPointF& p) { return placed.contains(p); }));
      EXPECT_GE(inside, 10) << QString(letter).toStdString();
      EXPECT_GT(placed.left(), lastLeft);
      lastLeft = placed.left();
    }
    EXPECT_EQ(first, word.drawing.size());
  }
}

TEST(Text, LinesStackAndCentre) {
  const shapes::TextDrawing two = shapes::textDrawing(QStringLiteral("ABC\nI"));
  const shapes::TextDrawing top = shapes::textDrawing(QStringLiteral("ABC"));
  ASSERT_TRUE(two.ok && top.ok);
  const Drawing second(two.drawing.begin() + top.drawing.size(), two.drawing.end());
  const QRectF upper = inkBounds(top.drawing), lower = inkBounds(second);
  EXPECT_GT(lower.top(), upper.bottom());
  EXPECT_NEAR(lower.center().x(), upper.center().x(), 3);

  // Windows line ends are line ends too.
  const shapes::TextDrawing crlf = shapes::textDrawing(QStringLiteral("ABC\r\nI"));
  ASSERT_TRUE(crlf.ok);
  EXPECT_EQ(inkBounds(crlf.drawing), inkBounds(two.drawing));
}

TEST(Text, MissingCharactersAreNamedAndLeftOut) {
  const struct {
    const char* text;
    QString font;
    const char* kept;
    const char* named;
  } cases[] = {
      {"A☺B", shapes::kDefaultTextFont, "AB", "«☺» (U+263A)"},
      {"Дом中", shapes::kDefaultTextFont, "Дом", "«中» (U+4E2D)"},
      {"A中B", kOutline, "AB", "«中» (U+4E2D)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const shapes::TextDrawing d = shapes::textDrawing(QString::fromUtf8(c.text), c.font);
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    EXPECT_EQ(d.missing, QStringList{QString::fromUtf8(c.named)});
    const shapes::TextDrawing kept = shapes::textDrawing(QString::fromUtf8(c.kept), c.font);
    EXPECT_EQ(inkBounds(d.drawing), inkBounds(kept.drawing));

    const shapes::TextFigure f = shapes::textFigure(QString::fromUtf8(c.text), c.font);
    ASSERT_TRUE(f.ok);
    ASSERT_FALSE(f.warnings.isEmpty());
    EXPECT_TRUE(f.warnings.join(" ").contains(QString::fromUtf8(c.named)));
  }
}

TEST(Text, NothingToDrawIsAnError) {
  const struct {
    const char* text;
    QString font;
    const char* mentions;
  } cases[] = {
      {"", shapes::kDefaultTextFont, "пуст"},
      {"  \n\t ", shapes::kDefaultTextFont, "пуст"},
      {"☺ ☺", shapes::kDefaultTextFont, "«☺» (U+263A)"},
      {"中", kOutline, "«中» (U+4E2D)"},
      {"Laser", QStringLiteral("hershey:nosuchface"), "hershey:nosuchface"},
      {"Laser", QStringLiteral("hershey:../hershey-fonts/rowmans"), "hershey:../hershey-fonts/rowmans"},
      {"Laser", QStringLiteral("No Such Family"), "No Such Family"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const shapes::TextFigure f = shapes::textFigure(QString::fromUtf8(c.text), c.font);
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(f.error.contains(QString::fromUtf8(c.mentions))) << f.error.toStdString();
  }
  // A pasted page is refused at once rather than laid out; one at the limit,
  // in lines that leave its letters a readable height, is drawn.
  QString page;
  for (int i = 0; i <= shapes::kMaxTextLength; ++i) page += QLatin1Char(i % 40 == 39 ? '\n' : 'A');
  EXPECT_FALSE(shapes::textFigure(page).ok);
  EXPECT_TRUE(shapes::textFigure(page.left(shapes::kMaxTextLength)).ok);
}

// Outline fonts are the program's outline layout's to draw; textDrawing
// checks what it gives as it checks its own faces.
TEST(Text, OutlineFontsGoThroughTheInstalledLayout) {
  const shapes::OutlineTextLayout inProcess = shapes::setOutlineTextLayout(nullptr);
  const shapes::TextDrawing none = shapes::textDrawing(QStringLiteral("Laser"), kOutline);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error, QStringLiteral("Контурные шрифты в этой программе недоступны"));
  EXPECT_TRUE(shapes::textDrawing(QStringLiteral("Laser")).ok);  // a Hershey face needs none

  QString asked;
  shapes::setOutlineTextLayout([&asked](const QString& text, const QString& family) {
    asked = family + QLatin1Char(':') + text;
    shapes::TextDrawing d;
    d.ok = true;
    d.missing << shapes::characterName(U'中');
    return d;
  });
  const shapes::TextDrawing empty = shapes::textDrawing(QStringLiteral("中"), kOutline);
  EXPECT_EQ(asked, kOutline + QStringLiteral(":中"));
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error,
            QStringLiteral("В шрифте «DejaVu Sans» нет ни одного знака этого текста: «中» (U+4E2D)"));
  // Texts the layout is never asked about.
  asked.clear();
  EXPECT_FALSE(shapes::textDrawing(QStringLiteral(" "), kOutline).ok);
  EXPECT_FALSE(shapes::textDrawing(QString(shapes::kMaxTextLength + 1, QLatin1Char('A')), kOutline).ok);
  EXPECT_TRUE(asked.isEmpty());
  shapes::setOutlineTextLayout(inProcess);
}

TEST(Text, EveryRussianLetterHasAGlyphOfItsOwn) {
  QString alphabet;
  for (char16_t c = u'А'; c <= u'я'; ++c) alphabet += QChar(c);
  alphabet += QStringLiteral("Ёё");
  std::set<std::vector<std::pair<double, double>>> shapesSeen;
  for (const QChar letter : alphabet) {
    const shapes::TextDrawing d = shapes::textDrawing(QString(letter));
    ASSERT_TRUE(d.ok) << QString(letter).toStdString();
    EXPECT_TRUE(d.missing.isEmpty());
    EXPECT_FALSE(hasDoubledLine(d.drawing)) << QString(letter).toStdString();
    std::vector<std::pair<double, double>> points;
    for (const auto& s : d.drawing)
      for (const QPointF& p : s.points) points.push_back({p.x(), p.y()});
    EXPECT_TRUE(shapesSeen.insert(points).second)
        << "same glyph as another letter: " << QString(letter).toStdString();
  }
  // Small letters stand no higher than the breve of й.
  const QRectF small = inkBounds(shapes::textDrawing(QStringLiteral("э")).drawing);
  const QRectF capital = inkBounds(shapes::textDrawing(QStringLiteral("Э")).drawing);
  EXPECT_LT(small.height(), capital.height() * 0.8);
}

// Marks of Russian text that the Hershey faces lack are drawn from the
// face's own lines, in every face.
TEST(Text, HersheyFacesDrawTheMarksOfRussianText) {
  const QString marks =
      QStringLiteral("«»‹›„“”‘’‚–‒—―‐‑−…№€₽°×±·•");
  for (const char* face : {"rowmans", "rowmand", "timesr", "scripts", "gothiceng", "futural"}) {
    const QString font = shapes::kHersheyPrefix + QString::fromLatin1(face);
    for (const QChar mark : marks) {
      SCOPED_TRACE((font + " " + mark).toStdString());
      const shapes::TextDrawing d = shapes::textDrawing(QString(mark), font);
      ASSERT_TRUE(d.ok) << d.error.toStdString();
      EXPECT_FALSE(d.drawing.empty());
      EXPECT_TRUE(d.missing.isEmpty()) << d.missing.join(", ").toStdString();
      // Marks stand between the top of a capital and the foot of a descender.
      const QRectF box = inkBounds(d.drawing);
      EXPECT_GE(box.top(), -21.5);
      EXPECT_LE(box.bottom(), 7.5);
      const shapes::TextFigure f = shapes::textFigure(QStringLiteral("А") + mark + QStringLiteral("Б"), font);
      ASSERT_TRUE(f.ok);
      EXPECT_FALSE(f.warnings.join(" ").contains(QStringLiteral("пропущено")))
          << f.warnings.join("; ").toStdString();
    }
  }
  // A non-breaking space moves the pen as a space does.
  EXPECT_EQ(inkBounds(shapes::textDrawing(QStringLiteral("А\u00A0Б")).drawing),
            inkBounds(shapes::textDrawing(QStringLiteral("А Б")).drawing));

  // The shapes that tell the marks apart.
  const auto box = [](const char* text) {
    return inkBounds(shapes::textDrawing(QString::fromUtf8(text)).drawing);
  };
  EXPECT_LT(box("«").height(), box("x").height());  // angles smaller than a small letter
  EXPECT_GT(box("«").top(), box("x").top());
  EXPECT_LT(box("«").bottom(), 0);
  EXPECT_LT(box("–").height(), 1e-6);  // dashes are level, at the hyphen's height
  EXPECT_EQ(box("—").center().y(), box("-").center().y());
  EXPECT_GT(box("—").width(), box("–").width() * 1.5);
  EXPECT_GT(box("№").width(), box("N").width() * 1.3);
  EXPECT_NEAR(box("„").top(), box(",").top(), 1e-6);  // low quotes sit on the baseline
  EXPECT_LT(box("“").bottom(), -10);                  // high ones at the top
  EXPECT_LT(box("…").width(), box("...").width());
}

// Roughness follows the letter height: one big letter may take long steps
// and still read, a line of small letters cannot.
TEST(Text, TooLittlePointsForTheTextIsAWarning) {
  const QString sentence = QStringLiteral("Съешь же ещё этих мягких французских булок");
  const struct {
    QString text;
    QString font;
    bool rough;
  } cases[] = {
      {QStringLiteral("O"), shapes::kDefaultTextFont, false},
      {QStringLiteral("Ж"), shapes::kDefaultTextFont, false},
      {QStringLiteral("W"), QStringLiteral("hershey:gothiceng"), false},
      {QStringLiteral("B"), QStringLiteral("hershey:timesrb"), false},
      {QStringLiteral("Ж"), kOutline, false},
      {QStringLiteral("M"), kOutline, false},
      {QStringLiteral("@"), kOutline, false},
      {QStringLiteral("Laser"), shapes::kDefaultTextFont, false},
      {QStringLiteral("ЛАЗЕР"), shapes::kDefaultTextFont, false},
      {QStringLiteral("Laser"), kOutline, false},
      {QStringLiteral("ЛАЗЕР"), kOutline, false},
      {sentence, shapes::kDefaultTextFont, true},
      {sentence, kOutline, true},
      {QStringLiteral("Съешь же ещё\nэтих мягких\nфранцузских булок"), kOutline, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.text + " " + c.font).toStdString());
    const shapes::TextFigure f = shapes::textFigure(c.text, c.font);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(!f.warnings.isEmpty(), c.rough) << f.warnings.join("; ").toStdString();
    if (c.rough) {
      EXPECT_TRUE(f.warnings.join(" ").contains(QStringLiteral("грубо")));
    }
  }
}

TEST(Text, RoughnessOfAnyFigure) {
  // Only the mean step against the letter height counts.
  const auto walkOf = [](double length) {
    shapes::FitResult fit;
    fit.ok = true;
    fit.walkLength = length;
    return fit;
  };
  const struct {
    double walk;
    double capHeight;
    bool rough;
  } cases[] = {
      {15 * 256, 100, false},  // long steps for big letters
      {4.9 * 256, 20, false}, {5.1 * 256, 20, true},
      {1 * 256, 2, true},     {5 * 256, 0, false},  // no letters, no letter height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.walk);
    EXPECT_EQ(!shapes::roughnessWarning(walkOf(c.walk), c.capHeight).isEmpty(), c.rough);
  }
}

}  // namespace
