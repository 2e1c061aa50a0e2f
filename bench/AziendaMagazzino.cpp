/*
 * Builds the warehouse benchmark's company. It creates the database, opens a connection and, in
 * one transaction, fills parties, items, stock movement heads and rows, lots, and sales and
 * purchase documents. Each insert is an INSERT ... SELECT over a numbered-rows query from 0 to
 * :ultimo. After the commit it runs ANALYZE. Item codes are written as 'ART' || (100000 + k),
 * matching codice(k).
 */
#include "AziendaMagazzino.h"

#include "AiutoBench.h"
#include "CreazioneDatabase.h"
#include "Dialetto.h"
#include "Sql.h"
#include "Transazione.h"

namespace AziendaMagazzino {

namespace {

constexpr int Parti = 100;
constexpr int OrdiniCliente = 20000;
constexpr int DocumentiAcquisto = 20000; // supplier orders and received invoices, alternating
constexpr int RigheDocumento = 5;

} // namespace

// k = 0 gives "ART100000", k = 19999 gives "ART119999".
QString codice(int k) {
    return QStringLiteral("ART%1").arg(100000 + k);
}

ParametriConnessione crea(Motore m, const QString& nome) {
    ParametriConnessione p = AiutoBench::parametri(m, nome);
    CreazioneDatabase::crea(p);
    QSqlDatabase db = Connessioni::apri(p);
    // Day n after 1/1/2020, within five years.
    const QString giorno = m == Motore::SQLite ? QStringLiteral("date('2020-01-01', '+' || (i % 1826) || ' days')")
                                               : QStringLiteral("DATE '2020-01-01' + CAST(i % 1826 AS INTEGER)");
    // Unlike AiutoBench::numeri, this counts from 0 and :ultimo is the last value included. BIGINT
    // keeps i * 7919 within range on PostgreSQL: i = 999,999 gives 7,918,992,081, past a 32-bit
    // integer.
    const QString numeri = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 FROM n "
                                          "WHERE i < :ultimo) ");
    // Item k of row j: spread over every item; item 0 has 50 lots, one item in ten has four.
    const QString articolo = QStringLiteral("((i * 7919) % 20000)");
    // Binds :ultimo to quanti - 1, so exactly quanti rows come out: ultimo(100) gives i = 0 to 99.
    const auto ultimo = [](int quanti) { return Parametri{{QStringLiteral("ultimo"), quanti - 1}}; };
    {
        // Everything up to t.conferma() runs in this transaction.
        Transazione t(p);
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale) ") + numeri +
                        QStringLiteral("SELECT i + 1, 'Parte ' || i FROM n"),
                    ultimo(Parti));
        // Items with i % 10 = 0 take lots; those with i % 20 = 3, 1,000 of the 20,000, take
        // category Categoria.
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag, "
                                   "Lotto, CodCategoria) ") +
                        numeri +
                        QStringLiteral("SELECT 'ART' || (100000 + i), 1, 'Articolo ' || i, 0, "
                                       "CASE WHEN i % 10 = 0 THEN 1 ELSE 0 END, "
                                       "CASE WHEN i % 20 = 3 THEN :cat ELSE NULL END FROM n"),
                    {{QStringLiteral("ultimo"), Articoli - 1}, {QStringLiteral("cat"), Categoria}});
        // The nine reasons repeat by i % 9 and the warehouses MAG1 to MAG3 by i % 3. IDAnagrafica
        // 1 + i % 110 ranges over 1 to 110, while parties 1 to 100 were inserted.
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, IDDoc, "
                                   "IDAnagrafica) ") +
                        numeri +
                        QStringLiteral("SELECT i + 1, CASE i % 9 WHEN 0 THEN 'CAR' WHEN 1 THEN 'CPF' WHEN 2 THEN "
                                       "'ACQ' WHEN 3 THEN 'NC' WHEN 4 THEN 'SCAR' WHEN 5 THEN 'SMP' WHEN 6 THEN "
                                       "'VEND' WHEN 7 THEN 'SCON' ELSE 'NCR' END, 'MAG' || (1 + i % 3), ") +
                        giorno + QStringLiteral(", i, 1 + i % %1 FROM n").arg(Parti + 10),
                    ultimo(Movimenti));
        // The movement's date on its rows, and whether it is a load from a party, where the table has
        // them, written with them as the stock postings do.
        const bool conData = Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("DataMov"));
        const bool conCarico =
            Dialetto::haColonna(db, QStringLiteral("MAG_Rows"), QStringLiteral("CaricoFornitore"));
        // Row i belongs to movement 1 + i / 5, so this correlated FROM picks that row's head: i =
        // 7 gives movement 2.
        const QString testa =
            QStringLiteral("FROM MAG_Head h WHERE h.IDMovMag = 1 + i / %1").arg(RighePerMovimento);
        // The first arg fills %1 with the rows per movement; the three-argument arg then fills %2
        // with the item expression, %3 with the optional column names and %4 with their values.
        // Row i = 7 becomes movement 2, row 3. Item 0 takes lots L0 to L49, the other lot items L0
        // to L3, and the rest an empty lot.
        Sql::esegui(
            db,
            (QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, CodLotto, CodVariante, "
                            "ValUnit, ImpRiga%3) ") +
             numeri +
             QStringLiteral("SELECT 1 + i / %1, 1 + i % %1, 'ART' || (100000 + %2), 1 + i % 9, "
                            "CASE WHEN %2 = 0 THEN 'L' || (i % 50) WHEN %2 % 10 = 0 THEN "
                            "'L' || (i % 4) ELSE '' END, "
                            "CASE WHEN %2 % 7 = 0 THEN 'V' || (i % 3) WHEN i % 2 = 0 THEN NULL "
                            "ELSE '' END, 10, 10 * (1 + i % 9)%4 FROM n"))
                .arg(RighePerMovimento)
                .arg(articolo,
                     QString(conData ? QStringLiteral(", DataMov") : QString()) +
                         (conCarico ? QStringLiteral(", CaricoFornitore") : QString()),
                     QString(conData ? QStringLiteral(", (SELECT h.DataDoc %1)").arg(testa) : QString()) +
                         (conCarico ? QStringLiteral(", (SELECT CASE WHEN h.CodCausale IN ('ACQ','CAR',"
                                                     "'CPF') AND h.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 "
                                                     "END %1)")
                                          .arg(testa)
                                    : QString())),
            ultimo(Movimenti * RighePerMovimento));
        // :ultimo = 7999; dropping i < 4 skips item 0, whose lots come next. i = 4 gives ART100010
        // L0, and i = 7999 gives ART119990 L3: four lots for each of the 1,999 other lot items.
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO MAG_AnagLotti (CodArt, CodLotto) ") + numeri +
                        QStringLiteral("SELECT 'ART' || (100000 + (i / 4) * 10), 'L' || (i % 4) FROM n "
                                       "WHERE i >= 4"),
                    ultimo(Articoli / 10 * 4));
        // i = 0 to 49 gives L0 to L49, the lots that item 0's stock rows use.
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO MAG_AnagLotti (CodArt, CodLotto) ") + numeri +
                        QStringLiteral("SELECT 'ART100000', 'L' || i FROM n"),
                    ultimo(50));
        // Customer orders (kind 2); supplier orders (11) and received invoices (13) alternating.
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO VEN_Head (IDDoc, TipoDocumento, DataDocumento, IDAnagrafica) ") +
                        numeri + QStringLiteral("SELECT i + 1, 2, ") + giorno +
                        QStringLiteral(", 1 + i % %1 FROM n").arg(Parti),
                    ultimo(OrdiniCliente));
        // Even i gives kind 11, odd i gives 13, so 10,000 of each.
        Sql::esegui(db,
                    QStringLiteral("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, DataDocumento, IDAnagrafica) ") +
                        numeri + QStringLiteral("SELECT i + 1, CASE WHEN i % 2 = 0 THEN 11 ELSE 13 END, ") + giorno +
                        QStringLiteral(", 1 + i % %1 FROM n").arg(Parti),
                    ultimo(DocumentiAcquisto));
        // Only %3 is left open after the two args, and it takes the table name. Spaced "% 7" and
        // "% 20000" are not markers, so arg leaves them untouched.
        const QString righe = QStringLiteral("INSERT INTO %3 (IDDoc, IDRiga, CodArt, CodVariante, Qta, QtaFatturata, "
                                             "ValoreUnitario) ") +
                              numeri +
                              QStringLiteral("SELECT 1 + i / %1, 1 + i % %1, 'ART' || (100000 + %2), "
                                             "CASE WHEN %2 % 7 = 0 THEN 'V' || (i % 3) WHEN i % 2 = 0 THEN NULL "
                                             "ELSE '' END, 1 + i % 9, i % 4, 5 + i % 11 FROM n")
                                  .arg(RigheDocumento)
                                  .arg(articolo);
        // 100,000 rows; the largest i, 99,999, gives IDDoc 20,000, the last head.
        Sql::esegui(db, righe.arg(QStringLiteral("VEN_Rows")), ultimo(OrdiniCliente * RigheDocumento));
        Sql::esegui(db, righe.arg(QStringLiteral("ACQ_Rows")), ultimo(DocumentiAcquisto * RigheDocumento));
        t.conferma();
    }
    // Runs after the commit, on the same connection.
    Sql::esegui(db, QStringLiteral("ANALYZE"));
    return p;
}

} // namespace AziendaMagazzino
