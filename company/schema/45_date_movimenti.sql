-- What the movement's head says, on its rows: the date (MAG_Rows.DataMov, a copy of
-- MAG_Head.DataDoc) and whether it is a load from a party (MAG_Rows.CaricoFornitore: 1 for the
-- reasons "ACQ", "CAR", "CPF" with IDAnagrafica set, else 0), kept by the database whoever writes:
-- a row stored without them takes them from its head, a head stored or given another date, reason
-- or party gives them to its rows. A head saved again unchanged touches no row. Each trigger
-- replaces the one an earlier version made, so a company made before any of this gets it by
-- running the script again once it has both columns (CreazioneDatabase::aggiorna).
@SQLITE@ DROP TRIGGER IF EXISTS tr_MAG_Rows_DataMov;

@SQLITE@ CREATE TRIGGER tr_MAG_Rows_DataMov AFTER INSERT ON MAG_Rows FOR EACH ROW WHEN NEW.DataMov IS NULL OR NEW.CaricoFornitore IS NULL
BEGIN UPDATE MAG_Rows SET DataMov = COALESCE(NEW.DataMov, (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = NEW.IDMovMag)), CaricoFornitore = COALESCE(NEW.CaricoFornitore, (SELECT CASE WHEN h.CodCausale IN ('ACQ','CAR','CPF') AND h.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END FROM MAG_Head h WHERE h.IDMovMag = NEW.IDMovMag)) WHERE IDMovMag = NEW.IDMovMag AND IDRiga = NEW.IDRiga; END;

@SQLITE@ DROP TRIGGER IF EXISTS tr_MAG_Head_DataMov_Nuova;

@SQLITE@ CREATE TRIGGER tr_MAG_Head_DataMov_Nuova AFTER INSERT ON MAG_Head FOR EACH ROW
BEGIN UPDATE MAG_Rows SET DataMov = NEW.DataDoc, CaricoFornitore = CASE WHEN NEW.CodCausale IN ('ACQ','CAR','CPF') AND NEW.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END WHERE IDMovMag = NEW.IDMovMag; END;

@SQLITE@ DROP TRIGGER IF EXISTS tr_MAG_Head_DataMov;

@SQLITE@ CREATE TRIGGER tr_MAG_Head_DataMov AFTER UPDATE OF DataDoc, CodCausale, IDAnagrafica ON MAG_Head FOR EACH ROW WHEN NEW.DataDoc IS NOT OLD.DataDoc OR NEW.CodCausale IS NOT OLD.CodCausale OR NEW.IDAnagrafica IS NOT OLD.IDAnagrafica
BEGIN UPDATE MAG_Rows SET DataMov = NEW.DataDoc, CaricoFornitore = CASE WHEN NEW.CodCausale IN ('ACQ','CAR','CPF') AND NEW.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END WHERE IDMovMag = NEW.IDMovMag; END;

@POSTGRESQL@ CREATE OR REPLACE FUNCTION mag_rows_datamov() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN NEW.DataMov = COALESCE(NEW.DataMov, (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = NEW.IDMovMag)); NEW.CaricoFornitore = COALESCE(NEW.CaricoFornitore, (SELECT CASE WHEN h.CodCausale IN ('ACQ','CAR','CPF') AND h.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END FROM MAG_Head h WHERE h.IDMovMag = NEW.IDMovMag)); RETURN NEW; END $$;

@POSTGRESQL@ DROP TRIGGER IF EXISTS tr_MAG_Rows_DataMov ON MAG_Rows;

@POSTGRESQL@ CREATE TRIGGER tr_MAG_Rows_DataMov BEFORE INSERT ON MAG_Rows FOR EACH ROW WHEN (NEW.DataMov IS NULL OR NEW.CaricoFornitore IS NULL)
EXECUTE FUNCTION mag_rows_datamov();

@POSTGRESQL@ CREATE OR REPLACE FUNCTION mag_head_datamov() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN IF TG_OP = 'UPDATE' AND NEW.DataDoc IS NOT DISTINCT FROM OLD.DataDoc AND NEW.CodCausale IS NOT DISTINCT FROM OLD.CodCausale AND NEW.IDAnagrafica IS NOT DISTINCT FROM OLD.IDAnagrafica THEN RETURN NULL; END IF; UPDATE MAG_Rows SET DataMov = NEW.DataDoc, CaricoFornitore = CASE WHEN NEW.CodCausale IN ('ACQ','CAR','CPF') AND NEW.IDAnagrafica IS NOT NULL THEN 1 ELSE 0 END WHERE IDMovMag = NEW.IDMovMag; RETURN NULL; END $$;

@POSTGRESQL@ DROP TRIGGER IF EXISTS tr_MAG_Head_DataMov ON MAG_Head;

@POSTGRESQL@ CREATE TRIGGER tr_MAG_Head_DataMov AFTER INSERT OR UPDATE OF DataDoc, CodCausale, IDAnagrafica ON MAG_Head FOR EACH ROW
EXECUTE FUNCTION mag_head_datamov();
