/*
 * Checks the pure row rules of RegoleMovimenti with no window or database: `ricalcola` turns one
 * edited row into quantity, unit value and amounts, and `motiviSalvataggio` lists the reasons a
 * document cannot be saved. The first test is table-driven. Each case runs in its own trace scope,
 * so a failure names its case.
 */
#include "RegoleMovimenti.h"

#include <gtest/gtest.h>

namespace {

using RegoleMovimenti::Parametri;
using RegoleMovimenti::Riga;

// The recomputation after one edit, as a table: the reason, the column edited, the row's cells
// and switches, and what the row becomes.
TEST(RicalcoloRiga, ImportiConversioneEPrezzoIvato) {
    // One row of the table: `nota` labels the case, `causale` and `colonna` are the reason and the
    // edited column, and the trailing fields are the expected quantity, unit value, amounts and
    // conversion flag.
    struct Caso {
        const char* nota;
        const char* causale;
        const char* colonna;
        Riga riga;
        Parametri parametri;
        double qta, valUnit, imponibile, imposta, totale;
        bool convertita;
    };
    const Parametri normali;
    // Designated initializers switch on one option each and leave every other field of Parametri
    // at its default.
    const Parametri quattroDecimali{.decimali4ValUnit = true};
    const Parametri scontrinoIvato{.scontrinoIvato = true};
    // Read against the expectations, the Riga cells are quantity, unit value, two discounts,
    // conversion factor and VAT rate. First case: 3 × 10 = 30, then 30 × 0.90 = 27, then 27 × 0.95
    // = 25.65 taxable, and 25.65 × 0.22 = 5.643 VAT, kept unrounded. Till sale: 12.20 / 1.22 = 10
    // net. Conversion: quantity 2 × factor 6 = 12.
    const Caso casi[] = {
        {"discounts in cascade, VAT unrounded", "CAR", "Qta", {3, 10, 10, 5, 1, 22}, normali, 3, 10, 25.65, 5.643,
         31.293, false},
        {"four decimals on the unit value change no amount", "CAR", "Qta", {3, 10, 10, 5, 1, 22}, quattroDecimali,
         3, 10, 25.65, 5.643, 31.293, false},
        {"half a cent rounds up", "SCAR", "ValUnit", {1, 0.125, 0, 0, 1, 0}, normali, 1, 0.125, 0.13, 0, 0.13,
         false},
        {"same with four decimals", "SCAR", "ValUnit", {1, 0.125, 0, 0, 1, 0}, quattroDecimali, 1, 0.125, 0.13, 0,
         0.13, false},
        {"till sale: a typed value is VAT-inclusive", "SCON", "ValUnit", {2, 12.20, 0, 0, 1, 22}, scontrinoIvato,
         2, 10, 20, 4.4, 24.4, false},
        {"till sale: another column leaves the value", "SCON", "Qta", {2, 10, 0, 0, 1, 22}, scontrinoIvato, 2, 10,
         20, 4.4, 24.4, false},
        {"till sale without the switch: the value is net", "SCON", "ValUnit", {2, 12.20, 0, 0, 1, 22}, normali, 2,
         12.20, 24.4, 5.368, 29.768, false},
        {"an unload converts a typed quantity", "SCAR", "Qta", {2, 1, 0, 0, 6, 0}, normali, 12, 1, 12, 0, 12, true},
        {"a till sale too", "SCON", "Qta", {3, 1, 0, 0, 6, 0}, normali, 18, 1, 18, 0, 18, true},
        {"a load never converts", "CAR", "Qta", {2, 1, 0, 0, 6, 0}, normali, 2, 1, 2, 0, 2, false},
        {"nor a finished-product load", "CPF", "Qta", {2, 1, 0, 0, 6, 0}, normali, 2, 1, 2, 0, 2, false},
        {"another column never converts again", "SCAR", "ValUnit", {12, 1, 0, 0, 6, 0}, normali, 12, 1, 12, 0, 12,
         false},
        {"nor a recomputation started by another step", "SCAR", "", {12, 1, 0, 0, 6, 0}, normali, 12, 1, 12, 0, 12,
         false},
        {"quantity 0 is not converted", "SCAR", "Qta", {0, 1, 0, 0, 6, 0}, normali, 0, 1, 0, 0, 0, false},
        {"no reason counts as an unload", "", "Qta", {2, 1, 0, 0, 6, 0}, normali, 12, 1, 12, 0, 12, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nota);
        const RegoleMovimenti::Ricalcolo r = RegoleMovimenti::ricalcola(c.causale, c.colonna, c.riga, c.parametri);
        // The quantity and the flag are compared exactly, while the value and the amounts are
        // compared within 1e-9 because they come from floating-point products.
        EXPECT_DOUBLE_EQ(r.qta, c.qta);
        EXPECT_EQ(r.qtaConvertita, c.convertita);
        EXPECT_NEAR(r.valUnit, c.valUnit, 1e-9);
        EXPECT_NEAR(r.importi.imponibile, c.imponibile, 1e-9);
        EXPECT_NEAR(r.importi.imposta, c.imposta, 1e-9);
        EXPECT_NEAR(r.importi.totale, c.totale, 1e-9);
    }
}

TEST(MotiviSalvataggio, OgniMotivoInOrdineRigheDaUno) {
    using RegoleMovimenti::RigaControllo;
    // Each reason ends in CRLF. The missing reason comes first, then each row in order, with its
    // VAT code before its article code. A row pair is {article, VAT code}, and rows are numbered
    // from 1.
    EXPECT_EQ(RegoleMovimenti::motiviSalvataggio("", {{"", ""}}),
              "Necessaria la causale di magazzino\r\nInserire il Codice IVA alla riga 1\r\n"
              "Inserire il codice articolo alla riga 1\r\n");
    // An empty row list gives only this message, with no per-row checks.
    EXPECT_EQ(RegoleMovimenti::motiviSalvataggio("CAR", {}), "Inserire almeno una riga nel documento\r\n");
    EXPECT_EQ(RegoleMovimenti::motiviSalvataggio("CAR", {{"ART1", "22"}, {"ART2", ""}, {"", "22"}}),
              "Inserire il Codice IVA alla riga 2\r\nInserire il codice articolo alla riga 3\r\n");
    // A complete document yields the empty string, which callers take as nothing to report.
    EXPECT_EQ(RegoleMovimenti::motiviSalvataggio("SCAR", {{"ART1", "22"}}), "");
}

} // namespace
