#pragma once
// CFavBatchIndex: lookup indexes on FAVListInfo for the length of one batch
// of favourite additions inside an open transaction. FAVListInfo has no index
// on a group's channels or on the order values, so each AddToFavList and
// FindFavListEntry scans the whole table and a drop of thousands of channels
// grows with the square of its size; with these two indexes each step is a
// lookup. They are dropped again before the batch commits, so the file the
// receiver reads keeps its schema exactly as it was.
//
//     CDbTransaction txn;
//     CFavBatchIndex index;          // inside the transaction
//     ... AddToFavList for every channel ...
//     if (index.Drop() != 0 || txn.Commit() != 0) ...   // failed: rolled back
//
// Creating the indexes is a speed-up only: when it fails the batch runs
// without them. A name already taken in the file is left alone.

class CFavBatchIndex {
public:
    CFavBatchIndex();
    ~CFavBatchIndex();  // drops what it created, if Drop() was not reached
    CFavBatchIndex(const CFavBatchIndex&) = delete;
    CFavBatchIndex& operator=(const CFavBatchIndex&) = delete;

    // Drops the indexes this object created: 0, or the negated SQLite result
    // code (the batch must then be rolled back).
    int Drop();

    bool IsActive() const { return m_nCreated > 0; }

private:
    int m_nCreated = 0;  // how many of the indexes this object created
};
