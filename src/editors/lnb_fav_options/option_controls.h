#pragma once
// Small helpers the option pages share: lists whose entries stand for
// stored values, and check boxes bound to one field.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

class QCheckBox;
class QComboBox;
class QWidget;

namespace options {

// A drop-down list (not editable, unsorted) with its entries.
QComboBox* MakeList(QWidget* pParent, const QString& strId, const QStringList& entries);
QCheckBox* MakeCheck(QWidget* pParent, const QString& strId, const QString& strText);

// The entry whose value is nValue in a table of entry values; -1 for none.
int IndexOfValue(std::span<const uint16_t> values, int nValue);

}  // namespace options
