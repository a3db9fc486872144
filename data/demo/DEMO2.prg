; DEMO2: a sniper. Hides
; under a branch, looks
; down all four lines, a
; hidden tank too, and
; fires low along them.
; opening shots: the tree
; in the river, a mine
; of its own
         FILO 3
         MINE
         BACK 2
         FILO 3
; a look round, E times:
; the radar; a step out if
; the way is open, a shell
; down the road (not at a
; barrel next to it, not
; yet at the enemy) and
; back again; then a turn
LOOKS    MOV E,10 ;DOC
SCOUT    RADAR
         TOUCH F,USED
         JZ SCTURN
         FORWD 1
         TOUCH F,BARREL
         JZ SCBACK
         SEEK F,TANK
         JZ SCBACK
         FILO 4
SCBACK   BACK 1
SCTURN   RIGHT 1
         LOOP SCOUT,E
SCDONE   MOV E,0 ;DOC
; then the handlers
         IFSHT DODGE
         IFRAD SPOTTED
; to the tree in the river
         FORWD 2
         LEFT 1
         FORWD 3
         BLOCK
         RIGHT 1
         FORWD 1
SCAN     SEEK F,USED
         MOV C,X
         LOOK F,C
         CMP X,11
         JZ FRONT
         SEEK R,USED
         MOV C,X
         LOOK R,C
         CMP X,11
         JZ RSIDE
         SEEK L,USED
         MOV C,X
         LOOK L,C
         CMP X,11
         JZ LSIDE
         SEEK B,USED
         MOV C,X
         LOOK B,C
         CMP X,11
         JZ REAR
         CALL ROAM
         JMP SCAN
;
; fire C cells down a line
FRONT    CALL FRONT2
         JMP SCAN
RSIDE    CALL RSIDE2
         JMP SCAN
LSIDE    CALL LSIDE2
         JMP SCAN
REAR     CALL REAR2
         JMP SCAN
FRONT2   CALL CLOSE
         JZ FIRED
         FILO C
FIRED    RET
RSIDE2   CALL CLOSE
         JZ FIRED
         TRGT 1
         FILO C
         TLFT 1
         RET
LSIDE2   CALL CLOSE
         JZ FIRED
         TLFT 1
         FILO C
         TRGT 1
         RET
REAR2    CALL CLOSE
         JZ FIRED
         TRGT 2
         FILO C
         TRGT 2
         RET
;
; too close to fire: away
; (Z set)
CLOSE    CMP C,3
         JNC CLFAR
         CALL ROAM
         CMP C,C
         RET
CLFAR    CMP C,0
         RET
;
; a step, or a turn where
; the road is closed and
; after E steps
ROAM     DEC E
         JC RTURN
         JZ RTURN
         TOUCH F,USED
         JZ RTURN
         FORWD 1
         RET
RTURN    MOV E,3
         INC B
         CMP B,3
         JNC RLEFT
         RIGHT 1
         RET
RLEFT    MOV B,0
         LEFT 1
         RET
;
; shot at: one step ahead
DODGE    TOUCH F,USED
         JZ DODGEB
         FORWD 1
         IRET
DODGEB   TOUCH B,USED
         JZ DODGEL
         BACK 1
         IRET
DODGEL   LEFT 1
         IRET
;
; swept by its radar: in
; line it fires, else on
SPOTTED  CMP X,0
         JZ SPAHEAD
         CMP Y,0
         JZ SPSIDE
         CALL ROAM
         IRET
SPAHEAD  ABS C,Y
         CMP Y,0
         JC SPREAR
         CALL FRONT2
         IRET
SPREAR   CALL REAR2
         IRET
SPSIDE   ABS C,X
         CMP X,0
         JC SPLEFT
         CALL RSIDE2
         IRET
SPLEFT   CALL LSIDE2
         IRET
