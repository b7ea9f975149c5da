/*
 * Defines the numeric result codes from a single table whose rows each give an enumerator name, a
 * fixed number and an English text. Code that needs the rows passes in a macro of three
 * parameters, and the table applies it to each row in turn; the enumeration below is built that
 * way and drops the texts. Three further codes are written straight into the enumeration and are
 * not part of the table. The two lookups at the end take a plain unsigned number rather than the
 * enumeration, so a number that matches no enumerator can be asked about too, with nullptr as the
 * answer for an unknown one.
 */
#pragma once

// The result codes of the drawing library's operations, the code that every
// OdError carries, with the library's own English text for each. The system
// services may give other (translated) texts through formatMessage.

// X(name, value, text)
#define OD_RESULT_TABLE(X) \
    X(eOk, 0, "No error") \
    X(eMakeMeProxy, 1, "Make me proxy") \
    X(eInvalidDrawing, 2, "Invalid Drawing") \
    X(eNotImplementedYet, 3, "Not implemented yet") \
    X(eNotApplicable, 4, "Not Applicable") \
    X(eInvalidInput, 5, "Invalid input") \
    X(eInvalidFiler, 6, "Invalid Filer") \
    X(eAmbiguousInput, 7, "Ambiguous input") \
    X(eAmbiguousOutput, 8, "Ambiguous output") \
    X(eOutOfMemory, 9, "Out of memory") \
    X(eNoInterface, 10, "No Interface") \
    X(eBufferTooSmall, 11, "Buffer too small") \
    X(eInvalidOpenState, 12, "Invalid open state") \
    X(eUnsupportedMethod, 13, "Unsupported Method") \
    X(eEntityInInactiveLayout, 14, "Entity in inactive layout") \
    X(eHandleAlreadyExists, 15, "Handle already exists") \
    X(eNullHandle, 16, "Null handle") \
    X(eBrokenHandle, 17, "Broken handle") \
    X(eUnknownHandle, 18, "Unknown handle") \
    X(eHandleInUse, 19, "Handle in use") \
    X(eNullObjectPointer, 20, "Null object pointer") \
    X(eNullObjectId, 21, "Null object Id") \
    X(eNullBlockName, 22, "Null block name") \
    X(eContainerIsNotEmpty, 23, "Container is not empty") \
    X(eNullEntityPointer, 24, "Null entity pointer") \
    X(eIllegalEntityType, 25, "Illegal entity type") \
    X(eKeyNotFound, 26, "Key Not Found") \
    X(eDuplicateKey, 27, "Duplicate Key") \
    X(eInvalidIndex, 28, "Invalid index") \
    X(eCharacterNotFound, 29, "Character Not Found") \
    X(eDuplicateIndex, 30, "Duplicate index") \
    X(eAlreadyInDatabase, 31, "Already in database") \
    X(eOutOfDisk, 32, "Out of disk") \
    X(eDeletedEntry, 33, "Deleted entry") \
    X(eNegativeValueNotAllowed, 34, "Negative value not allowed") \
    X(eInvalidExtents, 35, "Invalid Extents") \
    X(eInvalidAdsName, 36, "Invalid ads name") \
    X(eInvalidSymbolTableName, 37, "Invalid Symbol Table Name") \
    X(eInvalidKey, 38, "Invalid Key") \
    X(eWrongObjectType, 39, "Wrong Object Type") \
    X(eWrongDatabase, 40, "Wrong Database") \
    X(eObjectToBeDeleted, 41, "Object to be deleted") \
    X(eInvalidDwgFileVersion, 42, "Invalid Dwg file Version") \
    X(eAnonymousEntry, 43, "Anonymous entry") \
    X(eIllegalReplacement, 44, "Illegal Replacement") \
    X(eEndOfObject, 45, "End of object") \
    X(eUnexpectedEndOfFile, 46, "Unexpected end of file") \
    X(eFileExists, 47, "File exists") \
    X(eCantOpenFile, 48, "Can't open file") \
    X(eFileCloseError, 49, "File close error") \
    X(eFileWriteError, 50, "File write error") \
    X(eNoFilename, 51, "No filename") \
    X(eFilerError, 52, "Filer error") \
    X(eFileAccessError, 53, "File access error") \
    X(eFileSystemError, 54, "File system error") \
    X(eFileInternalError, 55, "File internal error") \
    X(eTooManyOpenFiles, 56, "Too many open files") \
    X(eFileNotFound, 57, "File not found") \
    X(eUnknownFileType, 58, "Unknown File Type") \
    X(eIsReading, 59, "Is reading") \
    X(eIsWriting, 60, "Is writing") \
    X(eNotOpenedForRead, 61, "Not opened for read") \
    X(eNotOpenedForWrite, 62, "Not opened for write") \
    X(eNotThatKindOfClass, 63, "Not that kind of class") \
    X(eInvalidBlockName, 64, "Invalid block name") \
    X(eMissingDxfField, 65, "Missing dxf field") \
    X(eDuplicateDxfField, 66, "Duplicate dxf field") \
    X(eInvalidGroupCode, 67, "Invalid group code") \
    X(eInvalidResBuf, 68, "Invalid ResBuf") \
    X(eBadDxfSequence, 69, "Bad Dxf sequence") \
    X(eInvalidRoundTripR14Data, 70, "Invalid RoundTripR14 data") \
    X(ePolyfaceMeshVertexAfterFace, 71, "Polyface Mesh vertex after face") \
    X(eInvalidVertexIndex, 72, "Invalid vertex index") \
    X(eOtherObjectsBusy, 73, "Other objects busy") \
    X(eBlockNotDatabaseResident, 74, "The invoked BTR is not database-resident yet") \
    X(eCannotNestBlockDefinitions, 75, "Cannot nest block definitions") \
    X(eDwgFileRecoveredOK, 76, "Dwg file recovered OK") \
    X(eDwgFileNotRecoverable, 77, "Dwg file not recoverable") \
    X(eDxfPartiallyRead, 78, "Dxf partially read") \
    X(eDxfReadAborted, 79, "Dxf read aborted") \
    X(eDxbPartiallyRead, 80, "Dxb partially read") \
    X(eCRCDoesNotMatch, 81, "CRC does not match") \
    X(eDwgFileSentinelDoesNotMatch, 82, "Dwg file sentinel does not match") \
    X(eDrawingObjectImproperlyRead, 83, "Drawing Object Improperly Read") \
    X(eNoInputFiler, 84, "No input filer") \
    X(eDwgFileNeedsAFullSave, 85, "Dwg file needs a full save") \
    X(eDxbReadAborted, 86, "Dxb read aborted") \
    X(eDwkLockFileFound, 87, "Dwk lock file found") \
    X(eObjectWasErased, 88, "Object was erased") \
    X(eObjectWasPermanentlyErased, 89, "Object was permanently erased") \
    X(eWasOpenForRead, 90, "Was open for read") \
    X(eWasOpenForWrite, 91, "Was open for write") \
    X(eWasOpenForUndo, 92, "Was open for undo") \
    X(eWasNotifying, 93, "Was notifying") \
    X(eWasOpenForNotify, 94, "Was open for notify") \
    X(eOnLockedLayer, 95, "On locked layer") \
    X(eMustOpenThroughOwner, 96, "Must open through owner") \
    X(eSubentitiesStillOpen, 97, "Subentities still open") \
    X(eAtMaxReaders, 98, "At max readers") \
    X(eIsWriteProtected, 99, "Is write protected") \
    X(eIsXRefObject, 100, "Is XRef object") \
    X(eNotAnEntityInEntitiesToMove, 101, "An object in entitiesToMove is not an entity") \
    X(eHadMultipleReaders, 102, "Had multiple readers") \
    X(eInvalidSymbolTableRecordName, 103, "Invalid Symbol table record name") \
    X(eDuplicateRecordName, 104, "Duplicate record name") \
    X(eSymbolIsNotAReferenceDefinition, 105, "Symbol is not a Reference definition") \
    X(eEmptyRecordName, 106, "Empty record name") \
    X(eSymbolDependOnOtherReferences, 107, "Symbol depend on other References") \
    X(eEntityReferencesItself, 108, "Entity references itself") \
    X(eMissingSymbolTable, 109, "Missing symbol table") \
    X(eMissingSymbolTableRecord, 110, "Missing symbol table record") \
    X(eWasNotOpenForWrite, 111, "Was not open for write") \
    X(eCloseWasNotifying, 112, "Close was notifying") \
    X(eCloseModifyAborted, 113, "Close modify aborted") \
    X(eClosePartialFailure, 114, "Close partial failure") \
    X(eCloseFailObjectDamaged, 115, "Close fail object damaged") \
    X(eObjectCantBeErased, 116, "Object can't be erased") \
    X(eCannotBeResurrected, 117, "Cannot be resurrected") \
    X(eInsertAfter, 118, "Insert after") \
    X(eFixedAllErrors, 119, "Fixed all errors") \
    X(eLeftErrorsUnfixed, 120, "Left errors unfixed") \
    X(eUnrecoverableErrors, 121, "Unrecoverable errors") \
    X(eNoDatabase, 122, "No Database") \
    X(eXDataSizeExceeded, 123, "XData size exceeded") \
    X(eHatchRoundtripDataTooLarge, 124, "Cannot save hatch roundtrip data due to format limitations (they are too large)") \
    X(eGradientHatchNotPredefinedSolid, 125, "Hatch is gradient, but either solid fill flag not set or pattern type is not pre-defined") \
    X(eInvalidRegApp, 126, "Invalid RegApp") \
    X(eRepeatEntity, 127, "Repeat entity") \
    X(eRecordNotInTable, 128, "Record not in table") \
    X(eIteratorDone, 129, "Iterator done") \
    X(eNullIterator, 130, "Null iterator") \
    X(eNotInSymbol, 131, "Not in symbol") \
    X(eOwnerNotInDatabase, 132, "Owner not in database") \
    X(eOwnerNotOpenForRead, 133, "Owner not open for read") \
    X(eOwnerNotOpenForWrite, 134, "Owner not open for write") \
    X(eExplodeBeforeTransform, 135, "Explode before transform") \
    X(eCannotTransformByNonOrthoMatrix, 136, "Cannot transform by non-ortho matrix") \
    X(eCannotTransformByNonUniformScalingMatrix, 137, "Cannot transform by non-uniform scaling matrix") \
    X(eObjectNotInDatabase, 138, "Object not in database") \
    X(eNotCurrentDatabase, 139, "Not current database") \
    X(eIsAnEntity, 140, "Is an entity") \
    X(eCannotChangeActiveViewport, 141, "Cannot change properties of active viewport!") \
    X(eNoActiveViewportInPaperspace, 142, "No active viewport in paperspace") \
    X(eCommandWasInProgress, 143, "Command was in progress") \
    X(eGeneralModelingFailure, 144, "General modeling failure") \
    X(eOutOfRange, 145, "Out of range") \
    X(eNonCoplanarGeometry, 146, "Non coplanar geometry") \
    X(eDegenerateGeometry, 147, "Degenerate geometry") \
    X(eInvalidAxis, 148, "Invalid axis") \
    X(ePointNotOnEntity, 149, "Point not on entity") \
    X(eInvalidOffset, 151, "Invalid offset") \
    X(eNonPlanarEntity, 152, "Non planar entity") \
    X(eCanNotExplodeEntity, 153, "Can not explode entity") \
    X(eStringTooLong, 154, "String too long") \
    X(eInvalidSymTableFlag, 155, "Invalid sym table flag") \
    X(eUndefinedLineStyle, 156, "Undefined LineStyle") \
    X(eTextStyleIsInvalid, 157, "TextStyle is invalid") \
    X(eTooFewLinetypeElements, 158, "Too few Linetype elements") \
    X(eTooManyLinetypeElements, 159, "Too many Linetype elements") \
    X(eExcessiveItemCount, 160, "Excessive item count") \
    X(eIgnoredLinetypeRedefinition, 161, "Ignored Linetype redefinition") \
    X(eBadUCS, 162, "Bad UCS") \
    X(eBadPaperspaceView, 163, "Bad Paperspace view") \
    X(eSomeInputDataLeftUnread, 164, "Some input data left unread") \
    X(eNoInternalSpace, 165, "No internal space") \
    X(eInvalidDimensionStyle, 166, "Invalid DimensionStyle") \
    X(eInvalidLayer, 167, "Invalid layer") \
    X(eRlineStyleIsInvalid, 168, "RlineStyle is invalid") \
    X(eDwgFileNeedsRecovery, 169, "Dwg file needs recovery") \
    X(eRecoveryFailed, 170, "Recovery failed") \
    X(eDeleteEntity, 171, "Delete entity") \
    X(eInvalidFix, 172, "Invalid fix") \
    X(eBadLayerName, 173, "Bad layer name") \
    X(eLayerGroupCodeMissing, 174, "Layer group code missing") \
    X(eBadColorIndex, 176, "Bad color index") \
    X(eBadLinestyleName, 177, "Bad linestyle name") \
    X(eBadLinetypeScale, 178, "Bad linetype scale") \
    X(eBadVisibilityValue, 179, "Bad visibility value") \
    X(eProperClassSeparatorExpected, 180, "Proper class separator expected") \
    X(eBadLineweightValue, 181, "Bad lineweight value") \
    X(ePagerError, 182, "Pager error") \
    X(eOutOfPagerMemory, 183, "Out of pager memory") \
    X(ePagerWriteError, 184, "Pager write error") \
    X(eWasNotForwarding, 185, "Was not forwarding") \
    X(eInvalidIdMap, 186, "Invalid id map") \
    X(eInvalidOwnerObject, 187, "Invalid Owner Object") \
    X(eOwnerNotSet, 188, "Owner Not Set") \
    X(eWrongSubentityType, 189, "Wrong subentity type") \
    X(eTooManyVertices, 190, "Too many vertices") \
    X(eTooFewVertices, 191, "Too few vertices") \
    X(eNoActiveTransactions, 192, "No Active Transactions") \
    X(eTransactionIsActive, 193, "Transaction Is Active") \
    X(eNotTopTransaction, 194, "Not top transaction") \
    X(eTransactionOpenWhileCommandEnded, 195, "Transaction open while command ended") \
    X(eInProcessOfCommitting, 196, "In process of committing") \
    X(eNotNewlyCreatedObject, 197, "Not newly created object") \
    X(eEntityIsExcludedFromLongTransaction, 198, "Entity is excluded from long transaction") \
    X(eNoWorkSet, 199, "No work set") \
    X(eEntityAlreadyInGroup, 200, "Entity already in group") \
    X(eEntityNotInGroup, 201, "There is no entity with this id in group") \
    X(eBadDwgFile, 202, "Bad Dwg File") \
    X(eInvalidREFIID, 203, "Invalid REFIID") \
    X(eInvalidNormal, 204, "Invalid normal") \
    X(eInvalidStyle, 205, "Invalid style") \
    X(eCannotRestoreFromAcisFile, 206, "Cannot restore from Acis file") \
    X(eNLSFileNotAvailable, 207, "NLS file not available") \
    X(eNotAllowedForThisProxy, 208, "Not allowed for this proxy") \
    X(eNotSupportedInApi, 209, "Not supported in api") \
    X(ePolyWidthLost, 210, "Poly width lost") \
    X(eNullExtents, 211, "Null Extents") \
    X(eExplodeAgain, 212, "Explode again") \
    X(eBadDwgFileHeader, 213, "Bad dwg file header") \
    X(eLockViolation, 214, "Lock violation") \
    X(eLockConflict, 215, "Lock conflict") \
    X(eDatabaseObjectsOpen, 216, "Database objects open") \
    X(eLockChangeInProgress, 217, "Lock change in progress") \
    X(eVetoed, 218, "Vetoed") \
    X(eNoDocument, 219, "ODAX no document") \
    X(eNotFromThisDocument, 220, "Not from this document") \
    X(eLISPActive, 221, "LISP active") \
    X(eTargetDocNotQuiescent, 222, "Target doc not quiescent") \
    X(eDocumentSwitchDisabled, 223, "Document switch disabled") \
    X(eInvalidContextOfExecution, 224, "Invalid context of execution") \
    X(eCreateFailed, 225, "Create failed") \
    X(eCreateInvalidName, 226, "Create invalid name") \
    X(eSettingActiveSheetFailed, 227, "Setting active sheet failed") \
    X(eDoesNotExist, 228, "Does not exist") \
    X(eModelTabCantBeDeleted, 229, "Model tab can't be deleted") \
    X(eLastSheetCantBeDeleted, 230, "Last Sheet can't be deleted") \
    X(eUnableToDeleteCurrent, 231, "Unable to delete current") \
    X(eUnableToFindToDelete, 232, "Unable to find to delete") \
    X(eCannotRenameNonExisting, 233, "Cannot rename non-existing") \
    X(eModelTabCantBeRenamed, 234, "Model tab can't be renamed") \
    X(eInvalidSheetName, 235, "Invalid sheet name") \
    X(eSheetAlreadyExists, 236, "Sheet already exists") \
    X(eCannotRenameInvalidName, 237, "Cannot rename: the name is invalid") \
    X(eCopyFailedNoObject, 238, "Copy failed: object does not exist") \
    X(eCannotCopyModelSpace, 239, "Cannot copy Model Space") \
    X(eCopyFailed, 240, "Copy failed") \
    X(eCopyFailedInvalidName, 241, "Copy failed: invalid name") \
    X(eCopyFailedNameExists, 242, "Copy failed: such name already exists") \
    X(eProfileDoesNotExist, 243, "Profile does not exist") \
    X(eInvalidProfileName, 244, "Invalid profile name") \
    X(eProfileIsInUse, 245, "Profile is in use") \
    X(eRegistryAccessError, 246, "Registry access error") \
    X(eRegistryCreateError, 247, "Registry create error") \
    X(eBadDxfFile, 248, "Bad Dxf file") \
    X(eUnknownDxfFileFormat, 249, "Unknown Dxf file format") \
    X(eMissingDxfSection, 250, "Missing Dxf section") \
    X(eInvalidDxfSectionName, 251, "Invalid Dxf section name") \
    X(eNotDxfHeaderGroupCode, 252, "Not Dxf header group code") \
    X(eUndefinedDxfGroupCode, 253, "Undefined Dxf group code") \
    X(eNotInitializedYet, 254, "Not initialized yet") \
    X(eInvalidDxf2dPoint, 255, "Invalid Dxf 2d point") \
    X(eInvalidDxf3dPoint, 256, "Invalid Dxf 3d point") \
    X(eBadlyNestedAppData, 257, "Badly nested AppData") \
    X(eIncompleteBlockDefinition, 258, "Incomplete block definition") \
    X(eIncompleteComplexObject, 259, "Incomplete complex object") \
    X(eBlockDefinitionInEntitySection, 260, "Block definition in entity section") \
    X(eNoSymbolBegin, 261, "No symbol begin") \
    X(eDuplicateLayerName, 262, "Duplicate layer name") \
    X(eBadPrintStyleName, 263, "Bad PrintStyle name") \
    X(eDuplicateBlockName, 264, "Duplicate block name") \
    X(eBadPrintstyleType, 265, "Bad printstyle type") \
    X(eBadPrintstyleNameHandle, 266, "Bad printstyle name handle") \
    X(eUndefinedShapeName, 267, "Undefined shape name") \
    X(eDuplicateBlockDefinition, 268, "Duplicate block definition") \
    X(eMissingBlockName, 269, "Missing block name") \
    X(eBinaryDataSizeExceeded, 270, "Binary data size exceeded") \
    X(eObjectIsReferenced, 271, "Object is referenced") \
    X(eInvalidThumbnailBitmap, 272, "Invalid thumbnail bitmap") \
    X(eGuidNoAddress, 273, "eGuidNoAddress") \
    X(eMustBe0To2, 274, "Must be 0 to 2") \
    X(eMustBe0To3, 275, "Must be 0 to 3") \
    X(eMustBe0To4, 276, "Must be 0 to 4") \
    X(eMustBe0To5, 277, "Must be 0 to 5") \
    X(eMustBe0To8, 278, "Must be 0 to 8") \
    X(eMustBe1To8, 279, "Must be 1 to 8") \
    X(eMustBe1To15, 280, "Must be 1 to 15") \
    X(eMustBePositive, 281, "Must be positive") \
    X(eMustBeNonNegative, 282, "Must be non negative") \
    X(eMustBeNonZero, 283, "Must be non zero") \
    X(eMustBe1To6, 284, "Must be 1 to 6") \
    X(eNoPrintstyleTranslationTable, 285, "No printstyle translation table") \
    X(ePrintStyleIsInColorDependentMode, 286, "PrintStyle is in color dependent mode") \
    X(eMaxLayouts, 287, "Max layouts") \
    X(eNoClassId, 288, "No ClassId") \
    X(eUndoOperationIsNotAvailable, 289, "Undo operation is not available") \
    X(eNoUndoGroupBegin, 290, "No undo group begin") \
    X(eHatchTooDense, 291, "Hatch is too dense - ignoring") \
    X(eFileOpenCancelled, 292, "File open cancelled") \
    X(eNotHandled, 293, "Not Handled") \
    X(eLibraryIntegrityIsBroken, 295, "Library integrity is broken") \
    X(eAlreadyActive, 296, "Already active") \
    X(eAlreadyInactive, 297, "Already inactive") \
    X(eCodepageNotFound, 298, "Codepage not found") \
    X(eIncorrectInitFileVersion, 299, "Incorrect init file version") \
    X(eFreetypeError, 300, "Internal error in Freetype font library") \
    X(eNoCoordinateSystem, 301, "No CoordinateSystem present in entity") \
    X(eObjectHasWrongType, 302, "Object has wrong type") \
    X(eProtocolExtensionObjectIsBad, 303, "Protocol extension object is bad") \
    X(eBadNameForHatchPattern, 304, "Bad name for hatch pattern") \
    X(eObjectIsNotTransactionResident, 305, "Object is not transaction resident") \
    X(eDwgFileIsEncrypted, 306, "Dwg file is encrypted") \
    X(ePasswordIncorrect, 307, "The password is incorrect") \
    X(eHostAppCannotDecryptData, 308, "HostApp cannot decrypt data") \
    X(eArithmeticOverflow, 309, "An arithmetic overflow") \
    X(ePagingSkipsTheObject, 310, "Paging skips the object") \
    X(ePagingIsStopped, 311, "Paging is stopped") \
    X(eInvalidResBufWithDimensionStyleData, 312, "Invalid ResBuf with DimensionStyle data") \
    X(eExtendedError, 313, "Extended error") \
    X(eGripOperationFailed, 314, "The grip operation has failed") \
    X(eNoRedrawGrip, 315, "NoRedrawGrip") \
    X(eGripHotToWarm, 316, "GripHotToWarm") \
    X(eGetNewGripPoints, 317, "GetNewGripPoints") \
    X(eUnsupportedEarlyDWGFileVersion, 318, "Unsupported early DWG file version") \
    X(eTxApplicationError, 447, "Tx application error")

// An unscoped enumeration: the names land in the enclosing scope, and a value converts to an
// integer without a cast, which lets a code be handed directly to odResultText. Only eOk is 0, so
// a nonzero test means "anything but eOk", and that includes codes whose text reports a good
// outcome, such as 76 "Dwg file recovered OK" or 119 "Fixed all errors". The numbers are not
// contiguous: 150, 175 and 294 are unassigned, and the table jumps from 318 to 447. A loop over a
// range of numbers must therefore expect values that have no enumerator.
enum OdResult {
// Turns one row into one enumerator and ignores the text: X(eOutOfRange, 145, "Out of range")
// becomes "eOutOfRange = 145,". The name has to be a bare identifier, since it is pasted into the
// code as it stands. Commas and parentheses inside a quoted text, as in rows 124 and 125, do not
// split the macro's arguments because a string literal is a single token. The comma that ends each
// expansion separates it from the next row, and after the last row from the enumerators written by
// hand below.
#define OD_RESULT_ENUMERATOR(name, value, text) name = value,
    // Expands all rows here. Every number is explicit, so a row can be added or moved without
    // shifting the others. A new row needs a backslash at its end unless it is the last one, and
    // it must not carry a // comment: lines are joined before comments are removed, so such a
    // comment would swallow all the rows after it. A repeated name stops the compilation, but a
    // repeated number does not; it silently gives two names to one code. The helper macro is
    // undefined right afterwards, so files that include this one do not inherit it.
    OD_RESULT_TABLE(OD_RESULT_ENUMERATOR)
#undef OD_RESULT_ENUMERATOR
    // Codes this system's profile operations answer with; the library has no text for them.
    eNoSuchProfile = 359,
    // Code that expands OD_RESULT_TABLE does not see this enumerator or its two neighbours,
    // because they stand outside the table. Their numbers 359, 363 and 366 lie in the table's gap
    // between 318 and 447 and so clash with no row; a row added in that gap has to avoid them.
    // This code is distinct from eProfileIsInUse (245) in the table, so a caller that tests for
    // one of them does not catch the other.
    eProfileIsActive = 363,
    // Last in the list but not the highest value, which is eTxApplicationError (447) from the
    // table, so the final enumerator cannot serve as an upper bound. An enumerator added after
    // this one without a number of its own would become 367.
    eProfileNotRemoved = 366
};

// The library's own text of a code, or nullptr when it has none.
const char* odResultText(unsigned int code);
// The enumerator's name ("eCantOpenFile"), or nullptr.
const char* odResultName(unsigned int code);
