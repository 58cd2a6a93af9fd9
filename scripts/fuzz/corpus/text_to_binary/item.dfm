object Item1: TTplItem
  Caption = 'Written by hand'
  Width = 42
end
