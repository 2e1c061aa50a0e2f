-- Company database: company parameters, the company's bank accounts, per-year numbering
-- and the print layouts last chosen per document series.

-- Company parameters: exactly one row, created with the company and never inserted or
-- deleted by the program.
-- Registered office: RagioneSociale ... Internet. Operating site: the columns ending in 1
-- (Ragionesociale1, RagioneSociale21, Indirizzo1, Cap1, Citta1, Provincia1, telefono1,
-- telefono21, Fax1, E_mail1).
-- LUNCODICEARTICOLO is a text holding the maximum length of item codes and barcodes.
-- MaskConto is the account-code pattern ("#" digit, "." separator).
-- AnniInLinea: years of documents shown by the main lists (0 = all).
-- GestisceGerarchiaArticoli: issued-invoice unit prices include VAT.
-- FlagNumerazioneDistinteEFFAuto: how a finished-product load explodes its bill of
-- materials by variant. CreaAutomPC: the keyboard toggle of the main window.
-- RigheMagazzinoVerificate: 1 once every stock row of a code that is no item has been removed
-- (the stock movement window does it the first time it becomes active in the company).
CREATE TABLE TAB_ParametriAzienda (
    RagioneSociale @TESTO@,
    RagioneSociale2 @TESTO@,
    PartitaIva @TESTO@,
    CodiceFiscale @TESTO@,
    Indirizzo @TESTO@,
    Cap @TESTO@,
    Citta @TESTO@,
    Provincia @TESTO@,
    Telefono @TESTO@,
    telefono2 @TESTO@,
    Fax @TESTO@,
    E_mail @TESTO@,
    Internet @TESTO@,
    Ragionesociale1 @TESTO@,
    RagioneSociale21 @TESTO@,
    Indirizzo1 @TESTO@,
    Cap1 @TESTO@,
    Citta1 @TESTO@,
    Provincia1 @TESTO@,
    telefono1 @TESTO@,
    telefono21 @TESTO@,
    Fax1 @TESTO@,
    E_mail1 @TESTO@,
    PrefNumFattura @TESTO@,
    SufNumFattura @TESTO@,
    CodIVABolli @TESTO@,
    LUNCODICEARTICOLO @TESTO@,
    MaskConto @TESTO@,
    AnniInLinea INTEGER DEFAULT 0,
    Decimali4ValUnit @FLAG@,
    ScontrinoIvato @FLAG@,
    GestisceGerarchiaArticoli @FLAG@,
    VisualizzaDispComplMenu @FLAG@,
    FlagNumerazioneDistinteEFFAuto @FLAG@,
    NrColliAutomatico @FLAG@,
    ControlliFattoConv @FLAG@,
    AbilitaVariante @FLAG@,
    CreaAutomPC @FLAG@,
    RigheMagazzinoVerificate @FLAG@
);

-- VAT settlement period: one row. IVATrimestrale 1 = quarterly, 0 = monthly.
CREATE TABLE SCAD_ParametriIVA (
    IVATrimestrale @FLAG@
);

-- The company's own bank accounts (IDBanca numbered by the parameters window).
-- BancaDefault marks the account the invoices store in VEN_Head.IDBancaDitta.
CREATE TABLE TAB_BancheAzienda (
    IDBanca INTEGER NOT NULL,
    Descrizione @TESTO@,
    Agenzia @TESTO@,
    Indirizzo @TESTO@,
    Cap @TESTO@,
    Citta @TESTO@,
    Provincia @TESTO@,
    NumeroCC @TESTO@,
    IBAN @TESTO@,
    ABI @TESTO@,
    CAB @TESTO@,
    CodiceCIN @TESTO@,
    BancaDefault @FLAG@,
    PRIMARY KEY (IDBanca)
);

-- Per-year numbering: one row per year, one counter per series holding the last number
-- issued. A NULL counter counts as 0. The stock-movement series are named "MovMag" plus
-- the reason code. Protocollo numbers the manual journal entries.
CREATE TABLE TAB_Numerazioni (
    Anno INTEGER NOT NULL,
    "1_Offerte" INTEGER,
    "2_OrdiniDaCliente" INTEGER,
    "3_DDTEmessi" INTEGER,
    "4_FattureEmesse" INTEGER,
    "22_FattureAccompagnatorie" INTEGER,
    "5_NoteCredito" INTEGER,
    "11_OrdiniAFornitore" INTEGER,
    "13_DDTAFornitore" INTEGER,
    MovMagCar INTEGER,
    MovMagScar INTEGER,
    MovMagScon INTEGER,
    MovMagCPF INTEGER,
    Protocollo INTEGER,
    Utente @TESTO@,
    UltimaModifica @DATA@,
    PRIMARY KEY (Anno)
);

-- Print layout last chosen for each printable document series: one row, one file name
-- per series (a file of Rpt/Fincati/<series>/).
CREATE TABLE Report_Default (
    "1_Offerte" @TESTO@,
    "2_OrdiniDaCliente" @TESTO@,
    "3_DDTEmessi" @TESTO@,
    "4_FattureEmesse" @TESTO@,
    "22_FattureAccompagnatorie" @TESTO@,
    "5_NoteCredito" @TESTO@,
    "11_OrdiniAFornitore" @TESTO@,
    "13_DDTAFornitore" @TESTO@
);

-- Key counters: the last key handed out per table; a key is taken by one atomic update and
-- never handed out again, whatever happens to its row. A table's counter is created at its
-- first key, past the keys already stored. PostgreSQL uses one sequence per table instead
-- ("chiavi_<table>"), created the same way. Lines starting with @SQLITE@ or @POSTGRESQL@ run on
-- that engine only.
@SQLITE@ CREATE TABLE ContatoriChiavi (
    Tabella @TESTO@ NOT NULL,
    Ultimo BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (Tabella)
);
