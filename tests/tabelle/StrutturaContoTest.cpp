#include "StrutturaConto.h"

#include <gtest/gtest.h>

namespace {

// Keys typed one after the other into an empty box: 'B' stands for Backspace.
QString digita(const QString& struttura, const QString& tasti) {
    StrutturaConto::Stato s;
    for (QChar t : tasti)
        s = StrutturaConto::tasto(s, t == QLatin1Char('B') ? QLatin1Char('\b') : t, struttura);
    EXPECT_EQ(s.cursore, s.testo.size());
    return s.testo;
}

TEST(StrutturaConto, TastiControLaStruttura) {
    const struct {
        const char* struttura;
        const char* tasti;
        const char* atteso;
    } casi[] = {
        // Dots come by themselves at their positions; the length of the structure is the limit.
        {"#.##.###", "1", "1"},
        {"#.##.###", "12", "1.2"},
        {"#.##.###", "123", "1.23"},
        {"#.##.###", "1234", "1.23.4"},
        {"#.##.###", "123456", "1.23.456"},
        {"#.##.###", "1234567", "1.23.456"},
        // The dot key, letters and blanks only bring the structure's dot at a dot position.
        {"#.##.###", "1.", "1."},
        {"#.##.###", "1.2", "1.2"},
        {"#.##.###", ".1", "1"},
        {"#.##.###", "12.", "1.2"},
        {"#.##.###", "123x", "1.23."},
        {"#.##.###", "12a 3", "1.23"},
        // Backspace deletes, dot included, and brings no dot.
        {"#.##.###", "12B", "1."},
        {"#.##.###", "12BB", "1"},
        {"#.##.###", "12BB3", "1.3"},
        {"#.##.###", "1234BB5", "1.23.5"},
        // One dot: no second dot, four digits at most.
        {"#.###", "1001", "1.001"},
        {"#.###", "10015", "1.001"},
        {"#.###", "1.001", "1.001"},
        {"#.###", "1001.", "1.001"},
        {"#.###", "1B", ""},
        // No structure: digits only, no dot, no limit.
        {"", "1.23", "123"},
        {"", "12B3", "13"},
        {"", "123456789012345678", "123456789012345678"},
        {"", "a.b ", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(digita(c.struttura, c.tasti), c.atteso) << c.struttura << " / " << c.tasti;
}

TEST(StrutturaConto, ConIlCursoreInMezzoIlPuntoVaInFondo) {
    // Only the length counts: the dot is appended and the digit follows it at the end.
    const StrutturaConto::Stato s =
        StrutturaConto::tasto({QStringLiteral("1"), 0}, QLatin1Char('2'), "#.##.###");
    EXPECT_EQ(s, (StrutturaConto::Stato{QStringLiteral("1.2"), 3}));
    // Away from a dot position a digit goes in at the caret.
    EXPECT_EQ(StrutturaConto::tasto({QStringLiteral("1.3"), 2}, QLatin1Char('2'), "#.##.###"),
              (StrutturaConto::Stato{QStringLiteral("1.23"), 3}));
    // Two adjacent dots both come from one key; a dot at the very start never does.
    EXPECT_EQ(digita("#..#", "12"), "1..2");
    EXPECT_EQ(digita(".#.#", "123"), "12.3");
}

TEST(StrutturaConto, LivelloDaiSeparatori) {
    EXPECT_EQ(StrutturaConto::livello(""), 2);
    EXPECT_EQ(StrutturaConto::livello("1"), 2);
    EXPECT_EQ(StrutturaConto::livello("1."), 1);
    EXPECT_EQ(StrutturaConto::livello("1.23"), 1);
    EXPECT_EQ(StrutturaConto::livello("1.23.4"), 0);
    EXPECT_EQ(StrutturaConto::livello("1.23.456.7"), 0);
}

} // namespace
