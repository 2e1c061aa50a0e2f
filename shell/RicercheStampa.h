/*
 * Fixed descriptions of look-up lists (caption, query, column keys, key copied back) held as
 * compile-time constants, plus helpers that open one on a CodeLookupField or build the description
 * readers a field calls with a typed key. Ricerca keeps plain UTF-8 char pointers so that every
 * list can be constexpr, and apri turns them into QString only when a list is opened. Both readers
 * capture the form by reference, so the form must outlive any field holding them.
 */
#pragma once

#include <QString>

// The look-up lists the report windows open (caption, query, column keys, column copied into
// the box).
namespace RicercheStampa {

// Each member points at a string literal. colonne gives one comma-separated key per selected
// column, in the query's order, and a key may differ from the column name (Città for Citta, Codice
// for CodArt). colonna is one of those keys.
struct Ricerca {
    const char* caption;
    const char* sql;
    const char* colonne;
    const char* colonna;
};

// Clienti and Fornitori differ only in the flag filtered (Cliente or Fornitore) and the caption.
// Both keep only rows with FineValidita=0 and copy IDAnagrafica back.
inline constexpr Ricerca Clienti{
    "Anagrafica Clienti",
    "SELECT RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Citta,CAP,Provincia,Telefono,IDAnagrafica "
    "FROM TAB_Anagrafiche WHERE Cliente = 1 AND FineValidita=0 ORDER BY RagioneSociale",
    "RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono,IDAnagrafica", "IDAnagrafica"};
inline constexpr Ricerca Fornitori{
    "Anagrafica Fornitori",
    "SELECT RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Citta,CAP,Provincia,Telefono,IDAnagrafica "
    "FROM TAB_Anagrafiche WHERE Fornitore=1 AND FineValidita=0 ORDER BY RagioneSociale",
    "RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono,IDAnagrafica", "IDAnagrafica"};
// Only rows with TipoArticolo=1. The first column, CodArt, is shown under the key Codice, which is
// also the key copied back.
inline constexpr Ricerca Articoli{
    "Anagrafica Articoli",
    "SELECT CodArt, Descrizione, CodUnMisBase,CodIVA,Lotto,NoMovMag,CodCategoria FROM MAG_AnagArticoli "
    "WHERE TipoArticolo=1 ORDER BY CodArt",
    "Codice,Descrizione,UnMis,CodIVA,Lotti,NoMovMag,CodCatMerceologica", "Codice"};
// Joins the party table to the agent table on IDAnagrafica and keeps Agente=1. The first column,
// RagioneSociale, is shown under the key CodAgente.
inline constexpr Ricerca Agenti{
    "AnagraficaAgenti",
    "SELECT TAB_Anagrafiche.RagioneSociale,TAB_AnagAgenti.Descrizione,TAB_AnagAgenti.SubAgente,"
    "TAB_AnagAgenti.Perc1,TAB_AnagAgenti.Perc2,TAB_Anagrafiche.IdAnagrafica FROM TAB_Anagrafiche "
    "INNER JOIN TAB_AnagAgenti ON (TAB_Anagrafiche.IDanagrafica=TAB_AnagAgenti.IDAnagrafica) "
    "WHERE Agente=1 ORDER BY TAB_Anagrafiche.Ragionesociale",
    "CodAgente,Descrizione,SubAgente,Perc1,Perc2,IdAnagrafica", "IDAnagrafica"};
// The four coded tables below share one shape: code and description ordered by code, with the
// code's key copied back.
inline constexpr Ricerca Categorie{"Categorie merceologiche",
                                   "Select CodCatMerc,Descrizione FROM Mag_CategorieMerceologiche ORDER BY CodCatMerc",
                                   "CodCategoriaMerc,Descrizione", "CodCategoriaMerc"};
inline constexpr Ricerca Famiglie{"Famiglie articolo",
                                  "Select CodFamiglia,Descrizione FROM MAG_Famiglie ORDER BY CodFamiglia",
                                  "CodFamiglia,Descrizione", "CodFamiglia"};
inline constexpr Ricerca Classi{"Classi articolo",
                                "Select CodClasse,Descrizione FROM MAG_ClasseArticoli ORDER BY CodClasse",
                                "CodClasse,Descrizione", "CodClasse"};
inline constexpr Ricerca Nature{"Nature articolo",
                                "Select CodNatura,Descrizione FROM MAG_NaturaArticoli ORDER BY CodNatura",
                                "CodNatura,Descrizione", "CodNatura"};

} // namespace RicercheStampa

#include "CodeLookupField.h"
#include "QN7Form.h"

#include <QVariantMap>

namespace RicercheStampa {

// Opens the list `r` for the box of `campo` (the list's own query unless `sql` replaces it).
inline void apri(CodeLookupField* campo, const Ricerca& r, const QVariantMap& parametri = {},
                 const QString& sql = {}) {
    // An empty sql selects the list's own query, so a caller can replace only the query and keep
    // the caption and columns. parametri are passed on unchanged with either query.
    campo->apriRicerca(QString::fromUtf8(r.caption), sql.isEmpty() ? QString::fromUtf8(r.sql) : sql,
                       QString::fromUtf8(r.colonne), QString::fromUtf8(r.colonna), parametri);
}

// A party's name from its key (a key that is not a number names nobody).
inline CodeLookupField::LetturaDescrizione nomeParte(QN7Form& form) {
    // The lambda holds form by reference, so calling it after the form is destroyed is undefined
    // behaviour.
    return [&form](const QString& chiave) {
        bool numero = false;
        // toLongLong fails on empty, non-numeric or out-of-range text such as "" or "12a". Such a
        // key returns an empty name without running the query.
        const qlonglong id = chiave.toLongLong(&numero);
        if (!numero)
            return QString();
        // The number is bound as :ID rather than pasted into the SQL text.
        return form.GetTesto(QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID"),
                             QStringLiteral("RagioneSociale"), {{QStringLiteral("ID"), id}});
    };
}

// The description of a code read by `sql`, which binds it as :Codice.
inline CodeLookupField::LetturaDescrizione descrizione(QN7Form& form, const char* sql) {
    // sql is captured as a raw pointer, so it must point at storage that outlives the reader, such
    // as a string literal. The typed code is bound as :Codice, and the column read is always
    // Descrizione.
    return [&form, sql](const QString& codice) {
        return form.GetTesto(QString::fromUtf8(sql), QStringLiteral("Descrizione"),
                             {{QStringLiteral("Codice"), codice}});
    };
}

} // namespace RicercheStampa
