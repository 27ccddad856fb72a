/*
 * Compares an icon whose lookup is put off until drawing with the one the widget's style returns
 * at once, at device pixel ratios 1.0, 2.0 and 1.5. A second test puts a counting style on a
 * button and follows its counter from setting the icon to drawing it at two sizes.
 */
#include "platform/toolkit/style_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProxyStyle>
#include <QToolButton>

namespace sonelka::platform {
namespace {

// Counts the standard icons asked of it.
class CountingStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    ++lookups;
    return QProxyStyle::standardIcon(which, option, widget);
  }
  // Mutable because standardIcon is const and still has to count.
  mutable int lookups = 0;
};

struct IconCase {
  const char* name;
  QStyle::StandardPixmap which;
  qreal devicePixelRatio;
};

class StyleIconWhenDrawn : public ::testing::TestWithParam<IconCase> {};

TEST_P(StyleIconWhenDrawn, DrawsAsTheStylesOwnIcon) {
  const IconCase& row = GetParam();
  QWidget widget;
  const QIcon deferred = styleIconWhenDrawn(widget, row.which);
  const QIcon direct = widget.style()->standardIcon(row.which);
  const QSize logical(16, 16);
  const QImage drawn = deferred.pixmap(logical, row.devicePixelRatio).toImage();
  const QImage expected = direct.pixmap(logical, row.devicePixelRatio).toImage();
  // Two null images compare equal, so without this line a row could pass with nothing drawn.
  EXPECT_FALSE(drawn.isNull());
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(drawn.size(), expected.size());
  EXPECT_EQ(drawn.devicePixelRatio(), expected.devicePixelRatio());
  EXPECT_EQ(deferred.actualSize(logical), direct.actualSize(logical));
  EXPECT_EQ(deferred.availableSizes(), direct.availableSizes());
}

INSTANTIATE_TEST_SUITE_P(Icons, StyleIconWhenDrawn,
                         ::testing::Values(IconCase{"PlayAt1x", QStyle::SP_MediaPlay, 1.0},
                                           IconCase{"PlayAt2x", QStyle::SP_MediaPlay, 2.0},
                                           IconCase{"FolderAt1_5x", QStyle::SP_DirOpenIcon, 1.5}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(StyleIconWhenDrawnLookup, WaitsUntilTheIconIsDrawn) {
  // Declared before the button so that it is destroyed after it; setStyle does not take ownership.
  CountingStyle style;
  QToolButton button;
  button.setStyle(&style);
  button.setIcon(styleIconWhenDrawn(button, QStyle::SP_MediaStop));
  (void)button.sizeHint();
  // Neither setting the icon nor measuring the button may reach the style.
  EXPECT_EQ(style.lookups, 0);
  (void)button.icon().pixmap(QSize(16, 16));
  EXPECT_EQ(style.lookups, 1);
  (void)button.icon().pixmap(QSize(32, 32));
  // The icon found for 16x16 also serves 32x32: one lookup per icon, not one per size.
  EXPECT_EQ(style.lookups, 1);
}

}  // namespace
}  // namespace sonelka::platform
