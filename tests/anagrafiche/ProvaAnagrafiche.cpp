/*
 * Shared fixture for the registry window tests. SetUp registers window factories in
 * RegistroFinestre and copies the two card templates. TearDown clears the registry, closes any
 * report and resets the Report, Browser and Messaggi hooks. The helpers parte and sportello seed
 * database rows, and apri loads a record into a window.
 */
#include "ProvaAnagrafiche.h"

#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "Browser.h"
#include "Globali.h"
#include "RegistroFinestre.h"
#include "Report.h"

#include <QCoreApplication>

void ProvaAnagrafiche::SetUp() {
    ProvaFinestre::SetUp();
    RegistroFinestre::registra("AnagraficaClienti", [] { return new AnagraficaClienti(objForm()); });
    RegistroFinestre::registra("AnagraficaFornitori", [] { return new AnagraficaFornitori(objForm()); });
    // An ASSERT failure here stops SetUp at the first template that cannot be copied.
    for (const char* modello : {"Rpt/Tabelle/SchedaCli.rpt", "Rpt/Tabelle/SchedaFor.rpt"})
        ASSERT_TRUE(copiaModello(QString::fromLatin1(modello)))
            << "the build copies the templates beside the program";
}

void ProvaAnagrafiche::TearDown() {
    RegistroFinestre::azzera();
    if (Report* r = Report::aperta())
        r->close();
    // Delivering deferred deletions destroys windows scheduled for deletion before the next test
    // starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The empty callables clear hooks that a test may have installed.
    Report::impostaSceltaFilePdf({});
    Browser::impostaAzioneModale({});
    Messaggi::impostaPreparazioneBox({});
    Messaggi::impostaFinestraBox({});
    ProvaFinestre::TearDown();
}

// Flags are stored as 1 or 0. A customer also gets a TAB_AnagClienti row with account 1.001, and a
// supplier gets a TAB_AnagFornitori row with 2.001; a record may be both.
void ProvaAnagrafiche::parte(int id, const QString& nome, bool cliente, bool fornitore, const QString& piva) {
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Cliente, Fornitore) "
        "VALUES (:id, :n, :p, :c, :f)",
        {{"id", id}, {"n", nome}, {"p", piva}, {"c", cliente ? 1 : 0}, {"f", fornitore ? 1 : 0}});
    if (cliente)
        form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto) VALUES (:id, '1.001')",
                         {{"id", id}});
    if (fornitore)
        form.EseguiQuery("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodConto) VALUES (:id, '2.001')",
                         {{"id", id}});
}

// Inserts one bank branch row in TAB_AbiCab with its ABI and CAB codes.
void ProvaAnagrafiche::sportello(int id, const QString& abi, const QString& cab, const QString& banca,
                                 const QString& indirizzo, const QString& citta) {
    form.EseguiQuery("INSERT INTO TAB_AbiCab (IDAbiCab, CodABI, CodCAB, Descrizione, Indirizzo, Citta) "
                     "VALUES (:id, :a, :c, :d, :i, :t)",
                     {{"id", id}, {"a", abi}, {"c", cab}, {"d", banca}, {"i", indirizzo}, {"t", citta}});
}

void ProvaAnagrafiche::apri(FinestraAnagrafica& f, int id) {
    // ID is set before loading, so the window holds the record it shows.
    f.ID = id;
    objForm().RSxModifica(&f, f.queryParte(), {{"ID", id}});
}
