/*
 * Pins the vertical label's size hints, its drawing direction and its text colour. The hints are
 * compared with those of an ordinary label that has the same text and font, and the direction is
 * read from the pixels of a rendered image. The second case swaps in services with a settable
 * theme and checks the colour for each theme value.
 */
#include "KrProductStyle.h"
#include "KrSystemServices.h"
#include "KrSystemServicesStub.h"
#include "KrVerticalLabel.h"
#include <QImage>
#include <doctest/doctest.h>

TEST_CASE("the vertical label turns its hints and reads from bottom to top")
{
    QWidget parent;
    CKrVerticalLabel label(&parent);
    CHECK(label.font().bold());
    label.setText(QStringLiteral("Properties"));
    QLabel plain(label.text());
    plain.setFont(label.font());
    CHECK(label.sizeHint() == plain.sizeHint().transposed());
    CHECK(label.minimumSizeHint() == plain.minimumSizeHint().transposed());

    // Two letters take far less than half of 300 pixels, so the upper half must stay white.
    label.setText(QStringLiteral("MM"));
    label.resize(30, 300);
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // the text only
    const QColor text = CKrVerticalLabel::TextColor();
    int top = 0, bottom = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                ++(y < image.height() / 2 ? top : bottom);
    CHECK(bottom > 0); // the text starts at the bottom ...
    CHECK(top == 0);   // ... and a short one stays there

    const CKrSystemServices* services = GetKrSystemServices(); // velmc /ut runs with its own
    CHECK(text == KrProductStyle::GetQuorelColor(services && services->GetColorTheme() > 1 ? 7 : 8));
}

TEST_CASE("the vertical label's colour follows the services' colour theme")
{
    struct VerticalLabelThemedServices : CKrSystemServicesStub
    {
        int theme = 0;
        int GetColorTheme() const override { return theme; }
    } services;
    CKrSystemServices* running = GetKrSystemServices();
    SetKrSystemServices(&services);
    const struct
    {
        int theme;
        int role;
    } cases[] = {{0, 8}, {1, 8}, {2, 7}, {3, 7}};
    for (const auto& c : cases)
    {
        CAPTURE(c.theme);
        services.theme = c.theme;
        // CHECK goes on after a failure where REQUIRE would leave the case, so the earlier
        // services are put back below either way.
        CHECK(CKrVerticalLabel::TextColor() == KrProductStyle::GetQuorelColor(c.role));
    }
    SetKrSystemServices(running);
}
