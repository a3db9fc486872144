; turns while A waits
L ISKEY 65
  JZ K
  WAIT
  JMP L
K RIGHT 1
  JMP L
