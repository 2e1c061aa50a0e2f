/*
 * Checks FormulaSelezione::traduci, which turns a selection formula of {Table.Field} comparisons
 * joined by AND into an SQL condition with named :selN parameters, resolving each field through
 * the map of fields a report declares. Each accepted case compares the SQL text, the bound values
 * and the QVariant type of each value, so integers, doubles, strings and QDate values are told
 * apart. Refused formulas must throw ErroreApplicazione carrying FormulaSelezione::ErroreFormula
 * and a message with a fixed prefix. One case shows that quotes inside a string value end up in
 * the bound value, not in the SQL.
 */
#include "FormulaSelezione.h"
#include "Errori.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Maps each field a formula may name to the SQL put in its place. Most map to themselves, but
// VEN_Rows.Residuo maps to a subtraction, which the expected SQL shows wrapped in parentheses. The
// cases expect keys to match without regard to case, with the output spelled as the key is here.
const QHash<QString, QString> Campi{
    {"TAB_Anagrafiche.IDAnagrafica", "TAB_Anagrafiche.IDAnagrafica"},
    {"TAB_Anagrafiche.RagioneSociale", "TAB_Anagrafiche.RagioneSociale"},
    {"VEN_Head.IDDoc", "VEN_Head.IDDoc"},
    {"Distinta_Head.CodDistinta", "Distinta_Head.CodDistinta"},
    {"MAG_Head.DataDoc", "MAG_Head.DataDoc"},
    {"MAG_Head.IDAnagrafica", "MAG_Head.IDAnagrafica"},
    {"MAG_Head.TipoCliFor", "MAG_Head.TipoCliFor"},
    {"Temp_SituazLotti.Qta", "Temp_SituazLotti.Qta"},
    {"VEN_Rows.Residuo", "VEN_Rows.Qta - VEN_Rows.QtaFatturata"},
    {"VEN_Rows.Qta", "VEN_Rows.Qta"},
    {"VEN_Rows.QtaFatturata", "VEN_Rows.QtaFatturata"},
};

// One accepted formula with its expected SQL and parameters, named sel1, sel2 and so on in order
// of appearance.
struct Caso {
    const char* formula;
    const char* sql;
    Parametri valori;
};

TEST(FormulaSelezione, LeFormuleDelleFinestreDiventanoCondizioniConValoriLegati) {
    // For dates, the cases expect bounds on whole days: "<=" a day becomes "<" the next day, ">" a
    // day becomes ">=" the next day, and "=" a day becomes a parenthesised half-open range with
    // two parameters. A field compared with another field binds nothing. An empty formula, or a
    // lone ";", gives "1 = 1", so the result can still stand in a WHERE clause.
    const Caso casi[] = {
        {"{TAB_Anagrafiche.IDAnagrafica}=12", "TAB_Anagrafiche.IDAnagrafica = :sel1", {{"sel1", 12LL}}},
        // Names without regard to case, the closing ";", blanks around the operator.
        {"{VEN_Head.IDDOC}=57;", "VEN_Head.IDDoc = :sel1", {{"sel1", 57LL}}},
        {" {ven_head.iddoc} = 57 ; ", "VEN_Head.IDDoc = :sel1", {{"sel1", 57LL}}},
        {"{Distinta_Head.CodDistinta}='DB-01'", "Distinta_Head.CodDistinta = :sel1", {{"sel1", "DB-01"}}},
        {"{Distinta_Head.CodDistinta}=\"DB 02\"", "Distinta_Head.CodDistinta = :sel1", {{"sel1", "DB 02"}}},
        {"{Temp_SituazLotti.Qta}<0", "Temp_SituazLotti.Qta < :sel1", {{"sel1", 0LL}}},
        {"{Temp_SituazLotti.Qta}>=-2.5", "Temp_SituazLotti.Qta >= :sel1", {{"sel1", -2.5}}},
        {"{Temp_SituazLotti.Qta}<>0", "Temp_SituazLotti.Qta <> :sel1", {{"sel1", 0LL}}},
        {"{MAG_HEAD.IDAnagrafica}=7 AND {MAG_HEAD.TipoCliFor}=1",
         "MAG_Head.IDAnagrafica = :sel1 AND MAG_Head.TipoCliFor = :sel2",
         {{"sel1", 7LL}, {"sel2", 1LL}}},
        // Dates month first, unpadded; compared by whole days.
        {"{MAG_Head.DataDoc}>=#4/1/2024# AND {MAG_Head.DataDoc}<=#4/30/2024#",
         "MAG_Head.DataDoc >= :sel1 AND MAG_Head.DataDoc < :sel2",
         {{"sel1", QDate(2024, 4, 1)}, {"sel2", QDate(2024, 5, 1)}}},
        {"{MAG_Head.DataDoc}=#2/29/2024#",
         "(MAG_Head.DataDoc >= :sel1 AND MAG_Head.DataDoc < :sel2)",
         {{"sel1", QDate(2024, 2, 29)}, {"sel2", QDate(2024, 3, 1)}}},
        {"{MAG_Head.DataDoc}>#12/31/2023# and {MAG_Head.DataDoc}<#01/15/2024#",
         "MAG_Head.DataDoc >= :sel1 AND MAG_Head.DataDoc < :sel2",
         {{"sel1", QDate(2024, 1, 1)}, {"sel2", QDate(2024, 1, 15)}}},
        {"{TAB_Anagrafiche.IDAnagrafica}=3 AND {VEN_Rows.Residuo}>0",
         "TAB_Anagrafiche.IDAnagrafica = :sel1 AND (VEN_Rows.Qta - VEN_Rows.QtaFatturata) > :sel2",
         {{"sel1", 3LL}, {"sel2", 0LL}}},
        // A field compared with another declared field.
        {"{VEN_Rows.Qta}>{VEN_Rows.QtaFatturata}", "VEN_Rows.Qta > VEN_Rows.QtaFatturata", {}},
        {"{MAG_Head.TipoCliFor}=1 AND {VEN_Rows.Residuo} <> {VEN_Rows.QtaFatturata}",
         "MAG_Head.TipoCliFor = :sel1 AND (VEN_Rows.Qta - VEN_Rows.QtaFatturata) <> VEN_Rows.QtaFatturata",
         {{"sel1", 1LL}}},
        {"", "1 = 1", {}},
        {" ; ", "1 = 1", {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.formula);
        const auto r = FormulaSelezione::traduci(QString::fromUtf8(c.formula), Campi);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(r.parametri, c.valori);
        // Equality of two Parametri compares QVariant values, which can compare equal across
        // numeric types, so each value's typeId is checked separately, for example to tell 0LL
        // from 0.0.
        for (auto it = c.valori.cbegin(); it != c.valori.cend(); ++it)
            EXPECT_EQ(r.parametri.value(it.key()).typeId(), it.value().typeId()) << it.key().toStdString();
    }
}

// Each doubled quote inside the literal reads as one quote, and the whole text becomes the single
// parameter sel1. The SQL keeps only the placeholder, so the OR inside the value never becomes
// part of the condition.
TEST(FormulaSelezione, UnApiceNelValoreNonCambiaLaQuery) {
    const auto r = FormulaSelezione::traduci("{TAB_Anagrafiche.RagioneSociale}='x'' OR ''1''=''1'", Campi);
    EXPECT_EQ(r.sql, "TAB_Anagrafiche.RagioneSociale = :sel1");
    EXPECT_EQ(r.parametri, (Parametri{{"sel1", "x' OR '1'='1"}}));
}

// Each case must be refused, with the message naming where parsing stopped: an undeclared field, a
// {@...} name, a missing value, OR, text after ";", a parenthesis, an unknown operator, or a
// malformed number, string, date or brace.
TEST(FormulaSelezione, AltraSintassiOCampiNonDichiaratiSonoRifiutati) {
    const struct {
        const char* formula;
        const char* messaggio; // part of the message the user reads
    } casi[] = {
        {"{TAB_Anagrafiche.Sconosciuto}=1",
         "il campo {TAB_Anagrafiche.Sconosciuto} non è tra quelli di questo report"},
        {"{@Criterio}='x'", "{@Criterio} non è un campo"},
        {"{TAB_Anagrafiche.IDAnagrafica}=", "manca il valore dopo {TAB_Anagrafiche.IDAnagrafica}="},
        {"{TAB_Anagrafiche.IDAnagrafica}=1 OR 1=1",
         "atteso AND oppure la fine della formula a partire da \"OR 1=1\""},
        {"{TAB_Anagrafiche.RagioneSociale}='a' OR 'a'='a'", "atteso AND oppure la fine"},
        {"{TAB_Anagrafiche.IDAnagrafica}=1; DELETE FROM TAB_Anagrafiche",
         "dopo \";\" la formula deve finire"},
        {"{TAB_Anagrafiche.IDAnagrafica}=1 AND", "atteso un campo {Tabella.Campo}"},
        {"({TAB_Anagrafiche.IDAnagrafica}=1)", "atteso un campo {Tabella.Campo}"},
        {"IDAnagrafica=1", "atteso un campo {Tabella.Campo}"},
        {"{TAB_Anagrafiche.IDAnagrafica} LIKE 1", "atteso un operatore di confronto"},
        {"{TAB_Anagrafiche.IDAnagrafica}==1", "atteso un valore"},
        {"{TAB_Anagrafiche.IDAnagrafica}=12abc", "non è un numero valido"},
        {"{TAB_Anagrafiche.IDAnagrafica}=(SELECT 1)", "atteso un valore"},
        {"{TAB_Anagrafiche.RagioneSociale}='Rossi", "non ha l'apice di chiusura"},
        {"{MAG_Head.DataDoc}>=#15/4/2024#", "#15/4/2024# non è una data valida"},
        {"{MAG_Head.DataDoc}>=#2024-04-15#", "non è una data valida"},
        {"{MAG_Head.DataDoc}>=#4/15/2024", "non ha il # di chiusura"},
        {"{TAB_Anagrafiche.IDAnagrafica=1", "manca la parentesi graffa di chiusura"},
        {"{VEN_Rows.Qta}>{VEN_Rows.Sconosciuto}", "il campo {VEN_Rows.Sconosciuto} non è tra quelli"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.formula);
        try {
            FormulaSelezione::traduci(QString::fromUtf8(c.formula), Campi);
            // Getting here means traduci returned instead of throwing, which counts as a failure
            // for that case.
            ADD_FAILURE() << "accepted";
        } catch (const ErroreApplicazione& e) {
            EXPECT_EQ(e.numero(), FormulaSelezione::ErroreFormula);
            EXPECT_TRUE(e.testo().startsWith("Formula di selezione non valida: ")) << e.testo().toStdString();
            EXPECT_TRUE(e.testo().contains(QString::fromUtf8(c.messaggio))) << e.testo().toStdString();
        }
    }
}

} // namespace
