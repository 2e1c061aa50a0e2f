// The VAT breakdown with the collection and shipping costs put back under their code.

#include "IvaSpese.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Renders each line as code:taxable/tax@prima with two decimals, joined by spaces, so a whole
// result compares as one string. An empty vector gives an empty string.
QString testo(const QVector<IvaSpese::Riga>& righe) {
    QStringList l;
    for (const IvaSpese::Riga& r : righe)
        l << QString("%1:%2/%3@%4")
                 .arg(r.codice)
                 .arg(r.imponibile, 0, 'f', 2)
                 .arg(r.imposta, 0, 'f', 2)
                 .arg(r.prima);
    return l.join(' ');
}

TEST(IvaSpese, LeSpeseVannoSottoIlLoroCodice) {
    // An empty optional marks a goods line, and a rate in the fourth place marks a costs line. For
    // costs lines the cases expect the tax computed from that rate, since they all pass 0 as tax.
    // For example, 822 taxable and 180.84 tax, plus 5 of costs at 22, give 827.00 and 180.84 +
    // 1.10 = 181.94.
    const std::optional<double> no;
    const struct {
        const char* caso;
        QVector<IvaSpese::Voce> voci;
        const char* atteso;
    } casi[] = {
        {"costs at the goods' code join its line",
         {{"22", 822, 180.84, no}, {"22", 5, 0, 22.0}},
         "22:827.00/181.94@0"},
        {"costs at another code make a line of their own, after the slots",
         {{"22", 822, 180.84, no}, {"10", 5, 0, 10.0}},
         "22:822.00/180.84@0 10:5.00/0.50@1"},
        {"a costs line read first still leaves the codes in the order they appear",
         {{"10", 5, 0, 10.0}, {"22", 100, 22, no}, {"10", 50, 5, no}},
         "10:55.00/5.50@0 22:100.00/22.00@1"},
        {"costs of nothing add no line", {{"22", 100, 22, no}, {"04", 0, 0, 4.0}}, "22:100.00/22.00@0"},
        {"the costs' VAT is rounded half up to the cent on its own",
         {{"22", 10, 2.2, no}, {"22", 2.25, 0, 22.0}},
         "22:12.25/2.70@0"},
        {"a credit note's negative costs give a negative VAT",
         {{"22", -100, -22, no}, {"22", -2.25, 0, 22.0}},
         "22:-102.25/-22.50@0"},
        {"the lines of a code read more than once add up, to the cent",
         {{"22", 10.004, 2.2009, no}, {"22", 10.004, 2.2009, no}},
         "22:20.01/4.40@0"},
        {"costs without an expense code stay a line with no code",
         {{"22", 100, 22, no}, {"", 5, 0, 0.0}},
         "22:100.00/22.00@0 :5.00/0.00@1"},
        {"nothing read, nothing shown", {}, ""},
    };
    // A case's name is printed only when its line comes out different.
    for (const auto& c : casi)
        EXPECT_EQ(testo(IvaSpese::perCodice(c.voci)).toStdString(), c.atteso) << c.caso;
}

TEST(IvaSpese, ImpostaSulleSpese) {
    // imposta is expected to round amount times rate over 100 to the cent, half away from zero.
    // 2.25 at 22 gives 0.495, which becomes 0.50, and the negative amount becomes -0.50. A zero
    // rate gives 0.
    EXPECT_DOUBLE_EQ(IvaSpese::imposta(5, 22), 1.10);
    EXPECT_DOUBLE_EQ(IvaSpese::imposta(2.25, 22), 0.50); // 0.495
    EXPECT_DOUBLE_EQ(IvaSpese::imposta(-2.25, 22), -0.50);
    EXPECT_DOUBLE_EQ(IvaSpese::imposta(5, 0), 0);
}

} // namespace
