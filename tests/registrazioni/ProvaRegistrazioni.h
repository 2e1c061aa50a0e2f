/*
 * Seeds each test with a small company, then gives the tests short ways to write and read the
 * database and to build the document a save receives. SetUp runs the base fixture's setup first
 * and then inserts the customer, payment terms, VAT codes, bank, items and invoice counter that
 * later helpers and expectations refer to by key or code. The query helpers all go through the
 * fixture's form: writes through its EseguiQuery, reads through a fresh connection opened from its
 * parameters. Tests seed rows with riserva, documento and riga, save a document built by fattura
 * with the rules from regoleFattura, and compare istantanea snapshots taken before and after.
 */
#pragma once

#include "AmbienteProva.h"

#include "DatiDocumento.h"
#include "Sql.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// A company with one customer, 30-day payment terms, VAT 22 (also the expenses' code), two
// items that move stock and one that does not, a default company bank, and the 2026 invoice
// counter at 41. Documents are reserved and their rows written directly, as the window's
// grid leaves them before the save.
class ProvaRegistrazioni : public ProvaDatabase {
protected:
    // Matches the IDAnagrafica 7 inserted in SetUp and is what documents and rows use as their
    // party.
    static constexpr int Cliente = 7;
    static constexpr int Anno = 2026;

    void SetUp() override {
        // Runs before the inserts below, which go through the form the base fixture provides.
        ProvaDatabase::SetUp();
        // The doubled quote is SQL's escape for the apostrophe inside the company name.
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (7, 'Rossi & C. "
            "l''ingrosso', 1)");
        sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento) VALUES (7, '30GG')");
        // NrRate 1 matches the single instalment row inserted next.
        sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, TipoGestioneIva) "
            "VALUES ('30GG', '30 giorni', 1, 0)");
        sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
            "IDTipologiaPagamento) "
            "VALUES ('30GG', 1, 30, 0, 3)");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Iva 22%', 22)");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Iva 10%', 10)");
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
        sql("INSERT INTO TAB_BancheAzienda (IDBanca, Descrizione, BancaDefault) VALUES (3, 'Banca', 1)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) VALUES ('ART1', 1, "
            "'Viti', 0)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) VALUES ('ART2', 1, "
            "'Dadi', 0)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) VALUES ('NOMOV', 1, "
            "'Kit', 1)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) VALUES ('SERV', 2, "
            "'Posa', 0)");
        // The column name starts with a digit, so it must be quoted as an identifier here and in
        // contatore.
        sql("INSERT INTO TAB_Numerazioni (Anno, \"4_FattureEmesse\") VALUES (2026, 41)");
    }

    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // Reads the first column of the first row only; with no row it returns an invalid QVariant,
    // which conta, importo and giorno turn into 0, 0.0 and a null date.
    QVariant valore(const QString& s, const Parametri& p = {}) {
        QSqlQuery q = Sql::esegui(Connessioni::apri(form.parametri()), s, p);
        return q.next() ? q.value(0) : QVariant();
    }
    int conta(const QString& s, const Parametri& p = {}) { return valore(s, p).toInt(); }
    double importo(const QString& s, const Parametri& p = {}) { return valore(s, p).toDouble(); }
    QDate giorno(const QString& s, const Parametri& p = {}) { return valore(s, p).toDate(); }
    int contatore() { return conta("SELECT \"4_FattureEmesse\" FROM TAB_Numerazioni WHERE Anno = 2026"); }

    // Rules for an outgoing invoice: document type 4 numbered on the 2026 counter seeded above,
    // with instalments on side 1, the customer side.
    static RegoleRegistrazione regoleFattura() {
        RegoleRegistrazione r;
        r.tipoDocumento = 4;
        r.serieNumerazione = QStringLiteral("4_FattureEmesse");
        r.causaleMagazzino = QStringLiteral("VEND");
        r.ultimaModificaMagazzino = true;
        r.quantitaInUnitaBase = true;
        r.tipoDocumentoGiaMovimentato = 3;
        r.causalePrimaNota = QStringLiteral("FE");
        r.contoPrimaNota = QStringLiteral("1.001");
        r.tipoAnagraficaScadenze = 1;
        return r;
    }

    // A head reserved by the window (only its key), or a stored document of another kind.
    void riserva(int id) { sql("INSERT INTO VEN_Head (IDDoc) VALUES (:id)", {{"id", id}}); }
    // A complete head for customer 7, numbered 000001 and dated 10 January of Anno, unlike
    // riserva's key-only head.
    void documento(int id, int tipo) {
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
            "VALUES (:id, :t, 7, :d, '000001')",
            {{"id", id}, {"t", tipo}, {"d", QDate(Anno, 1, 10)}});
    }

    // Defaults make an item row of kind 1, quantity 1, VAT 22, conversion factor 1, not linked to
    // any source row (link 0).
    struct Riga {
        int nr;
        int tipo = 1;
        QString art = {};
        double qta = 1;
        double prezzo = 0;
        QString iva = QStringLiteral("22");
        double imponibile = 0;
        double imposta = 0;
        int linkHead = 0;
        int linkRow = 0;
        double fattore = 1;
    };
    // Totale is derived rather than passed: imponibile 100 and imposta 22 store 122. The account
    // is fixed at 1.001, the same as the first-note account in regoleFattura, and QtaFatturata
    // always starts at 0.
    void riga(int id, const Riga& r) {
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, "
            "CodIVA, "
            "CodConto, Imponibile, Imposta, Totale, FattoreConversione, LinkDocHead, LinkDocRow, "
            "QtaFatturata) "
            "VALUES (:id, :nr, :tipo, :art, :descr, :qta, :prezzo, :iva, '1.001', :imp, :iv, :tot, :f, :lh, "
            ":lr, 0)",
            {{"id", id},
             {"nr", r.nr},
             {"tipo", r.tipo},
             {"art", r.art},
             {"descr", QStringLiteral("Riga %1").arg(r.nr)},
             {"qta", r.qta},
             {"prezzo", r.prezzo},
             {"iva", r.iva},
             {"imp", r.imponibile},
             {"iv", r.imposta},
             {"tot", r.imponibile + r.imposta},
             {"f", r.fattore},
             {"lh", r.linkHead},
             {"lr", r.linkRow}});
    }
    // Returns 0 when the row does not exist.
    double qtaFatturata(int id, int nr) {
        return importo("SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = :id AND IDRiga = :nr",
                       {{"id", id}, {"nr", nr}});
    }

    // The document as the window's boxes hold it: shown totals and the amount to pay.
    static DocumentoDaSalvare fattura(int id, double imponibile, double imposta) {
        // Amount to pay equals the shown total, so fattura(1, 100, 22) gives 122 for both; date 15
        // March of Anno and the 30GG terms seeded in SetUp.
        DocumentoDaSalvare d;
        d.testa.idDoc = id;
        d.testa.idAnagrafica = Cliente;
        d.testa.dataDocumento = QDate(Anno, 3, 15);
        d.testa.codPagamento = QStringLiteral("30GG");
        d.testa.codDep = QStringLiteral("SEDE");
        d.testa.totImponibile = imponibile;
        d.testa.totImpostaMostrata = imposta;
        d.testa.totDocumentoMostrato = imponibile + imposta;
        d.testa.totDaPagare = imponibile + imposta;
        return d;
    }

    // Every row of the tables a save or a delete writes, as sorted text: equal snapshots mean
    // nothing changed.
    QStringList istantanea() {
        // Every table a save or delete may change, the counter included, so a changed number also
        // breaks equality.
        static const char* const tabelle[] = {
            "VEN_Head", "VEN_Footer",     "VEN_Rows",       "Note",     "MAG_Head",
            "MAG_Rows", "PrimaNota_Head", "PrimaNota_Cont", "Scadenze", "TAB_Numerazioni"};
        QStringList righe;
        const QSqlDatabase db = Connessioni::apri(form.parametri());
        for (const char* t : tabelle) {
            QSqlQuery q = Sql::esegui(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t)));
            while (q.next()) {
                QStringList valori{QLatin1String(t)};
                // Nulls are written as NULL so they stay distinct from the values other columns
                // hold.
                for (int c = 0; c < q.record().count(); ++c)
                    valori << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
                // Table name first, so after sorting rows of one table sit together.
                righe << valori.join(QLatin1Char('|'));
            }
        }
        // Sorting makes two snapshots comparable whatever order the database returns rows in.
        righe.sort();
        return righe;
    }
};
