/*
 * Fills the window registry at startup. Each entry maps a name to a factory lambda that
 * RegistroFinestre can call to get that window. Most factories build a new window bound to the
 * shared form from objForm(). A few take no form, a few go through a static opener or a function
 * call instead of new, and one class appears under two names with different profiles. The names
 * are the keys used to open windows, so they must stay exactly as written.
 */
#include "RegistrazioneFinestre.h"

#include "AliquoteIVA.h"
#include "AnagraficaAgenti.h"
#include "AnagraficaBanche.h"
#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "AnagraficaVettori.h"
#include "BackupDatabase.h"
#include "CausaliContabili.h"
#include "CoPagamento.h"
#include "Depositi.h"
#include "DispArticoli.h"
#include "DettaglioDDT.h"
#include "StampaEtichette.h"
#include "DistintaBase.h"
#include "FinestraArticolo.h"
#include "Listini.h"
#include "ListiniArticolo.h"
#include "DDTEmessi/DDTEmessi.h"
#include "DDTEmessiAFornitore/DDTEmessiAFornitore.h"
#include "DropDatabase.h"
#include "FattureAccompagnatorie/FattureAccompagnatorie.h"
#include "FattureEmesse/FattureEmesse.h"
#include "FatturatoCliente.h"
#include "Offerte/Offerte.h"
#include "OrdiniAFornitore/OrdiniAFornitore.h"
#include "FattureRicevute/FattureRicevute.h"
#include "DDTRicevuti/DDTRicevuti.h"
#include "NoteCredito/NoteCredito.h"
#include "NoteCreditoRicevute/NoteCreditoRicevute.h"
#include "OrdiniDaCliente/OrdiniDaCliente.h"
#include "Globali.h"
#include "ImportaDoc.h"
#include "Lotti.h"
#include "MovMagazzino.h"
#include "NumerazioneDocumenti.h"
#include "NuovoDB.h"
#include "OperazioniDifferite.h"
#include "ParametriAzienda.h"
#include "PianoDeiConti.h"
#include "PrimeNote.h"
#include "RegistroFinestre.h"
#include "Restore.h"
#include "RiepilogoIva.h"
#include "Scadenzario.h"
#include "SituazioneAgenti.h"
#include "SituazioneConti.h"
#include "SituazioneOrdini.h"
#include "SpecificheArticolo.h"
#include "StampaScadenzario.h"
#include "StatoOrdinativi.h"
#include "TabelleCodici.h"

#include <QApplication>

// Must run before any window is opened by name. main calls it before starting the event loop.
void registraFinestre() {
    // One line per window: RegistroFinestre::registra("Name", [] { return new Window(); });
    RegistroFinestre::registra("ParametriAzienda", [] { return new ParametriAzienda(objForm()); });
    RegistroFinestre::registra("NumerazioneDocumenti", [] { return new NumerazioneDocumenti(objForm()); });
    // NuovoDB, DropDatabase and Lotti are built without the shared form.
    RegistroFinestre::registra("NuovoDB", [] { return new NuovoDB(); });
    // The window comes from Restore::apri rather than new, so what each call returns is up to that
    // opener.
    RegistroFinestre::registra("Restore", [] { return Restore::apri(); });
    RegistroFinestre::registra("DropDatabase", [] { return new DropDatabase(); });
    // BackupDatabase is called with the active window rather than constructed with new. Whatever
    // it returns is what the registry receives.
    RegistroFinestre::registra("BackupDatabase", [] { return BackupDatabase(QApplication::activeWindow()); });
    RegistroFinestre::registra("AliquoteIVA", [] { return new AliquoteIVA(objForm()); });
    RegistroFinestre::registra("AnagraficaVettori", [] { return new AnagraficaVettori(objForm()); });
    // The key keeps the accented "à" while the class is UnitaMisura. Callers must use the accented
    // name.
    RegistroFinestre::registra("UnitàMisura", [] { return new UnitaMisura(objForm()); });
    RegistroFinestre::registra("CausaliTrasporto", [] { return new CausaliTrasporto(objForm()); });
    RegistroFinestre::registra("PianoDeiConti", [] { return new PianoDeiConti(objForm()); });
    RegistroFinestre::registra("CausaliContabili", [] { return new CausaliContabili(objForm()); });
    RegistroFinestre::registra("Depositi", [] { return new Depositi(objForm()); });
    RegistroFinestre::registra("AnagraficaBanche", [] { return new AnagraficaBanche(objForm()); });
    RegistroFinestre::registra("AnagraficaClienti", [] { return new AnagraficaClienti(objForm()); });
    RegistroFinestre::registra("AnagraficaFornitori", [] { return new AnagraficaFornitori(objForm()); });
    RegistroFinestre::registra("CoPagamento", [] { return new CoPagamento(objForm()); });
    RegistroFinestre::registra("AnagraficaAgenti", [] { return new AnagraficaAgenti(objForm()); });
    // AnagraficaArticoli and AnagraficaServizi are separate names with separate classes.
    RegistroFinestre::registra("AnagraficaArticoli", [] { return new AnagraficaArticoli(objForm()); });
    RegistroFinestre::registra("AnagraficaServizi", [] { return new AnagraficaServizi(objForm()); });
    RegistroFinestre::registra("SpecificheArticolo", [] { return new SpecificheArticolo(objForm()); });
    RegistroFinestre::registra("Listini", [] { return new Listini(objForm()); });
    RegistroFinestre::registra("ListiniArticolo", [] { return new ListiniArticolo(objForm()); });
    RegistroFinestre::registra("Lotti", [] { return new Lotti(); });
    RegistroFinestre::registra("DistintaBase", [] { return new DistintaBase(objForm()); });
    RegistroFinestre::registra("FattureEmesse", [] { return new FattureEmesse(objForm()); });
    RegistroFinestre::registra("ImportaDoc", [] { return new ImportaDoc(objForm()); });
    RegistroFinestre::registra("FattureAccompagnatorie", [] { return new FattureAccompagnatorie(objForm()); });
    RegistroFinestre::registra("DispArticoli", [] { return new DispArticoli(objForm()); });
    RegistroFinestre::registra("StatoOrdinativi", [] { return new StatoOrdinativi(objForm()); });
    RegistroFinestre::registra("DettaglioDDT", [] { return new DettaglioDDT(objForm()); });
    RegistroFinestre::registra("StampaEtichette", [] { return new StampaEtichette(objForm()); });
    RegistroFinestre::registra("SituazioneOrdini", [] { return new SituazioneOrdini(objForm()); });
    RegistroFinestre::registra("MovMagazzino", [] { return new MovMagazzino(objForm()); });
    RegistroFinestre::registra("Offerte", [] { return new Offerte(objForm()); });
    RegistroFinestre::registra("OrdiniDaCliente", [] { return new OrdiniDaCliente(objForm()); });
    RegistroFinestre::registra("OrdiniAFornitore", [] { return new OrdiniAFornitore(objForm()); });
    RegistroFinestre::registra("FattureRicevute", [] { return new FattureRicevute(objForm()); });
    RegistroFinestre::registra("DDTRicevuti", [] { return new DDTRicevuti(objForm()); });
    RegistroFinestre::registra("NoteCredito", [] { return new NoteCredito(objForm()); });
    RegistroFinestre::registra("NoteCreditoRicevute", [] { return new NoteCreditoRicevute(objForm()); });
    RegistroFinestre::registra("DDTEmessi", [] { return new DDTEmessi(objForm()); });
    RegistroFinestre::registra("DDTEmessiAFornitore", [] { return new DDTEmessiAFornitore(objForm()); });
    // Receivables and payables share the Scadenzario class. Only the profile passed at
    // construction tells them apart.
    RegistroFinestre::registra("ScadenzarioAttivo",
                               [] { return new Scadenzario(objForm(), Scadenzario::profiloAttivo()); });
    RegistroFinestre::registra("ScadenzarioPassivo",
                               [] { return new Scadenzario(objForm(), Scadenzario::profiloPassivo()); });
    RegistroFinestre::registra("RiepilogoIva", [] { return new RiepilogoIva(objForm()); });
    RegistroFinestre::registra("OperazioniDifferite", [] { return new OperazioniDifferite(objForm()); });
    // A window opened this way keeps side 1 and has no dates until carica() is called on it.
    RegistroFinestre::registra("StampaScadenzario", [] { return new StampaScadenzario(objForm()); });
    RegistroFinestre::registra("FatturatoCliente", [] { return new FatturatoCliente(objForm()); });
    // SituazioneAgenti and SituazioneConti both take the shared form, which they use for their
    // description and list queries.
    RegistroFinestre::registra("SituazioneAgenti", [] { return new SituazioneAgenti(objForm()); });
    RegistroFinestre::registra("PrimeNote", [] { return new PrimeNote(objForm()); });
    RegistroFinestre::registra("SituazioneConti", [] { return new SituazioneConti(objForm()); });
}
